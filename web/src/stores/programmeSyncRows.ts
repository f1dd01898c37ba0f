// Programmes as rows of the workspace's shared table, and back. A row read from the service
// may have been written by any device (an older release, another client): it is shaped by the
// store's own normaliser, and a row without an id is left out, so it can never break a page.
import { isRecord, isText, type Fields } from "../lib/fieldChecks";
import { normaliseProgrammes } from "./programmeEngine";
import type { Programme } from "./programmeModel";

export const PROGRAMMES_TABLE_PATH = "/rest/v1/programmes";

export const PROGRAMME_ROW_COLUMNS =
  "client_id,organisation_id,name,event_date,start_time,status,items,auto_start,auto_stop," +
  "client_created_at,client_updated_at,deleted_at";

// One row as uploaded; `deleted_at` is only ever set by the deletion request.
export interface ProgrammeRow {
  organisation_id: string;
  created_by: string;
  client_id: string;
  name: string;
  event_date: string | null;
  start_time: string | null;
  status: string;
  items: unknown[];
  auto_start: boolean;
  auto_stop: boolean;
  client_created_at: number;
  client_updated_at: number;
}

// A downloaded row: the programme it holds, and whether the row is marked deleted.
export interface DownloadedRow {
  programme: Programme;
  deleted: boolean;
}

export function programmeRow(
  programme: Programme,
  workspaceId: string,
  userId: string,
): ProgrammeRow {
  return {
    organisation_id: workspaceId,
    created_by: userId,
    client_id: programme.id,
    name: programme.name,
    event_date: programme.date === "" ? null : programme.date,
    start_time: programme.startTime === "" ? null : programme.startTime,
    status: programme.status,
    items: programme.items,
    auto_start: programme.autoStart ?? false,
    auto_stop: programme.autoStop ?? false,
    client_created_at: programme.createdAt,
    client_updated_at: programme.updatedAt,
  };
}

function storedFormOf(row: Fields): Fields {
  return {
    id: row.client_id,
    name: row.name,
    date: isText(row.event_date) ? row.event_date : "",
    // The service answers a time of day with seconds.
    startTime: isText(row.start_time) ? row.start_time.slice(0, 5) : "",
    autoStart: row.auto_start,
    autoStop: row.auto_stop,
    status: row.status,
    createdAt: Number(row.client_created_at),
    updatedAt: Number(row.client_updated_at),
    syncOrganisationId: row.organisation_id,
    items: Array.isArray(row.items) ? row.items : [],
  };
}

// The usable rows of a download, in the order of the answer.
export function downloadedRows(answer: readonly unknown[], newItemId: () => string) {
  const rows: DownloadedRow[] = [];
  for (const row of answer) {
    if (!isRecord(row) || !isText(row.client_id) || row.client_id === "") continue;
    const [programme] = normaliseProgrammes([storedFormOf(row)], newItemId);
    if (programme === undefined) continue;
    rows.push({ programme, deleted: row.deleted_at !== null && row.deleted_at !== undefined });
  }
  return rows;
}
