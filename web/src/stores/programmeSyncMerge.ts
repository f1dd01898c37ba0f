// How the local list and the workspace's rows come together: the later change wins on both
// sides, equal times move nothing, a row marked deleted removes the local copy, and a
// programme whose deletion is still queued is neither brought back nor sent again.
import type { Programme } from "./programmeModel";
import type { DownloadedRow } from "./programmeSyncRows";
import { isQueued, type SyncDeletion } from "./programmeSyncQueue";

export interface SyncView {
  workspaceId: string;
  rows: readonly DownloadedRow[];
  // Read after the download: a deletion queued while it was on its way counts too.
  deletions: readonly SyncDeletion[];
}

const isSyncedTo = (programme: Programme, workspaceId: string) =>
  programme.syncOrganisationId === workspaceId;

export function mergeProgrammes(local: readonly Programme[], view: SyncView): Programme[] {
  const { workspaceId, deletions } = view;
  const index = new Map<string, DownloadedRow>();
  for (const row of view.rows) {
    if (!isQueued(deletions, workspaceId, row.programme.id)) index.set(row.programme.id, row);
  }
  const merged: Programme[] = [];
  for (const programme of local) {
    const row = isSyncedTo(programme, workspaceId) ? index.get(programme.id) : undefined;
    if (row === undefined) {
      merged.push(programme);
      continue;
    }
    index.delete(programme.id);
    if (row.deleted) continue;
    merged.push(row.programme.updatedAt > programme.updatedAt ? row.programme : programme);
  }
  for (const row of index.values()) if (!row.deleted) merged.push(row.programme);
  return merged;
}

// The workspace's programmes the service lacks or holds in an older version.
export function programmesToUpload(merged: readonly Programme[], view: SyncView): Programme[] {
  const { workspaceId, deletions } = view;
  const rowTimes = new Map(view.rows.map((row) => [row.programme.id, row.programme.updatedAt]));
  return merged.filter((programme) => {
    if (!isSyncedTo(programme, workspaceId)) return false;
    if (isQueued(deletions, workspaceId, programme.id)) return false;
    const rowTime = rowTimes.get(programme.id);
    return rowTime === undefined || programme.updatedAt > rowTime;
  });
}
