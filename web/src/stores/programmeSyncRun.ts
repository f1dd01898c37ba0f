// One sync run: send the queued deletions, download the workspace's rows, merge them into the
// store, upload what the service lacks. A run that cannot reach the service, or whose download
// fails, ends before any local change: nothing local is lost while the service is away.
import { canEditSyncedProgrammes } from "../lib/workspaceRoles";
import type { AccountSession } from "./accountSession";
import type { AccountService, ServiceAnswer, ServiceRequest } from "./accountService";
import type { Programme } from "./programmeModel";
import { mergeProgrammes, programmesToUpload } from "./programmeSyncMerge";
import {
  readDeletionQueue,
  writeDeletionQueue,
  type QueueStorage,
  type SyncDeletion,
} from "./programmeSyncQueue";
import {
  downloadedRows,
  PROGRAMME_ROW_COLUMNS,
  PROGRAMMES_TABLE_PATH,
  programmeRow,
} from "./programmeSyncRows";

// The programme store as the sync sees it.
export interface SyncedStore {
  ensureLoaded(): void;
  getProgrammes(): readonly Programme[];
  replaceProgrammes(list: readonly Programme[]): void;
  subscribe(listener: () => void): () => void;
}

export interface SyncRunDeps {
  service: AccountService;
  getValidSession(): Promise<AccountSession | null>;
  // The stored session, read without the service.
  readSession(): AccountSession | null;
  isConfigured(): boolean;
  isGuest(): boolean;
  // A window that reports being online.
  isOnline(): boolean;
  now(): number;
  newItemId(): string;
  storage: QueueStorage;
  store: SyncedStore;
}

type Call = (request: Omit<ServiceRequest, "accessToken">) => Promise<ServiceAnswer>;

const sameDeletion = (a: SyncDeletion, b: SyncDeletion) =>
  a.clientId === b.clientId && a.organisationId === b.organisationId;

async function sendDeletions(deps: SyncRunDeps, workspaceId: string, call: Call) {
  const sent: SyncDeletion[] = [];
  for (const entry of readDeletionQueue(deps.storage)) {
    if (entry.organisationId !== workspaceId) continue;
    const answer = await call({
      method: "PATCH",
      path: PROGRAMMES_TABLE_PATH,
      query: { organisation_id: `eq.${workspaceId}`, client_id: `eq.${entry.clientId}` },
      body: { deleted_at: new Date(deps.now()).toISOString() },
    }).catch(() => null);
    if (answer?.ok) sent.push(entry);
  }
  if (sent.length === 0) return;
  // Read again: a deletion queued while these were on their way stays queued.
  const kept = readDeletionQueue(deps.storage).filter(
    (entry) => !sent.some((done) => sameDeletion(done, entry)),
  );
  writeDeletionQueue(deps.storage, kept);
}

export async function runProgrammeSync(deps: SyncRunDeps): Promise<void> {
  if (!deps.isOnline() || deps.isGuest()) return;
  const session = await deps.getValidSession();
  if (session === null || deps.isGuest() || !deps.isConfigured()) return;
  const { organisationId: workspaceId, userId, role, accessToken } = session;
  if (workspaceId === undefined || userId === undefined || role === undefined) return;
  deps.store.ensureLoaded();
  const editor = canEditSyncedProgrammes(role);
  const call: Call = (request) =>
    deps.service({
      ...request,
      accessToken,
      headers: { "content-type": "application/json", ...request.headers },
    });

  if (editor) await sendDeletions(deps, workspaceId, call);
  const answer = await call({
    method: "GET",
    path: PROGRAMMES_TABLE_PATH,
    query: { select: PROGRAMME_ROW_COLUMNS, organisation_id: `eq.${workspaceId}` },
  });
  if (!answer.ok || !Array.isArray(answer.body)) return;
  // The workspace switched or the window became a guest while the rows were on their way.
  if (deps.readSession()?.organisationId !== workspaceId || deps.isGuest()) return;

  const view = {
    workspaceId,
    rows: downloadedRows(answer.body, deps.newItemId),
    deletions: readDeletionQueue(deps.storage),
  };
  // The store's list as it is now, not as it was when the run began.
  const current = deps.store.getProgrammes();
  const merged = mergeProgrammes(current, view);
  if (JSON.stringify(merged) !== JSON.stringify(current)) deps.store.replaceProgrammes(merged);
  if (!editor) return;

  const uploads = programmesToUpload(merged, view);
  if (uploads.length === 0) return;
  // Not examined: what failed to arrive is still newer here, and the next run sends it again.
  await call({
    method: "POST",
    path: PROGRAMMES_TABLE_PATH,
    query: { on_conflict: "organisation_id,client_id" },
    headers: { prefer: "resolution=merge-duplicates,return=minimal" },
    body: uploads.map((programme) => programmeRow(programme, workspaceId, userId)),
  });
}
