// A new draft programme read from a document: no date, no start time, every item flexible, in
// the workspace the New Programme menu gives new drafts. Nothing is created when the import
// fails.
import { programmeStore, type Programme } from "../../stores/programmeStore";
import { IMPORT_MESSAGES } from "./importModel";
import { importRunningOrder, type RunningOrderFile } from "./importRunningOrder";

export type DocumentDraftOutcome =
  { ok: true; programme: Programme; warnings: string[] } | { ok: false; error: string };

export async function createProgrammeFromDocument(
  file: RunningOrderFile,
  syncOrganisationId?: string,
): Promise<DocumentDraftOutcome> {
  const outcome = await importRunningOrder(file);
  if (!outcome.ok) return { ok: false, error: outcome.error || IMPORT_MESSAGES.notImported };
  const { name, items, warnings } = outcome.result;
  const programme = programmeStore.create({
    name,
    date: "",
    startTime: "",
    items: items.map((item) => ({ ...item, pacePolicy: "flexible" })),
    syncOrganisationId,
  });
  return { ok: true, programme, warnings };
}

// What the operator is asked to check once the draft is open.
export const importWarningsAlert = (warnings: readonly string[]): string =>
  ["Programme imported as a draft.", "", "Please review:", ...warnings.map((w) => `• ${w}`)].join(
    "\n",
  );
