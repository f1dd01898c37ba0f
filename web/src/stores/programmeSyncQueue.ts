// Deletions of shared programmes still to be sent. The queue outlives restarts and loses an
// entry only when the service confirmed that deletion.
import { isRecord, isText } from "../lib/fieldChecks";
import { canEditSyncedProgrammes } from "../lib/workspaceRoles";
import { parseJson } from "../lib/storage";
import type { AccountSession } from "./accountSession";
import type { Programme } from "./programmeModel";

export const SYNC_DELETIONS_KEY = "koravent.programmes.sync-deletions.v1";

export interface SyncDeletion {
  clientId: string;
  organisationId: string;
}

export interface QueueStorage {
  read(key: string): string | null;
  write(key: string, value: string): boolean;
}

const isDeletion = (value: unknown): value is SyncDeletion =>
  isRecord(value) && isText(value.clientId) && isText(value.organisationId);

// Missing, unreadable or not a list: nothing queued.
export function readDeletionQueue(storage: QueueStorage): SyncDeletion[] {
  const stored = parseJson(storage.read(SYNC_DELETIONS_KEY));
  return Array.isArray(stored) ? stored.filter(isDeletion) : [];
}

export function writeDeletionQueue(storage: QueueStorage, queue: readonly SyncDeletion[]): void {
  storage.write(SYNC_DELETIONS_KEY, JSON.stringify(queue));
}

export const isQueued = (
  queue: readonly SyncDeletion[],
  workspaceId: string,
  clientId: string,
): boolean =>
  queue.some((entry) => entry.organisationId === workspaceId && entry.clientId === clientId);

// The queue with the removed programme's deletion, or null when there is nothing to queue: the
// programme is not shared with the session's workspace, the role may not delete shared
// programmes, or its deletion is already queued.
export function queueWithDeletion(
  queue: readonly SyncDeletion[],
  removed: Pick<Programme, "id" | "syncOrganisationId">,
  session: AccountSession | null,
): SyncDeletion[] | null {
  const workspaceId = session?.organisationId;
  if (workspaceId === undefined || !canEditSyncedProgrammes(session?.role)) return null;
  if (removed.syncOrganisationId !== workspaceId) return null;
  if (isQueued(queue, workspaceId, removed.id)) return null;
  return [...queue, { clientId: removed.id, organisationId: workspaceId }];
}
