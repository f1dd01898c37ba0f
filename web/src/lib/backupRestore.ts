// Writing a backup back: all or nothing. Every key of the restore set ends as the backup has
// it (or empty), or, when any storage step fails, as it was before.
import { BACKUP_STORE_KEYS, accountQuizKeys, isAccountQuizKey } from "./backupKeys";
import { storedKeys, type BackupStorage, type ParsedBackup } from "./backupFile";
import { isFiniteNumber, isRecord } from "./fieldChecks";
import { parseJson } from "./storage";

export const RESTORE_TEXTS = {
  failed: "Koravent could not restore the backup. Your existing data was kept.",
  appOnly: "Restore is available in the app only.",
} as const;

export const OUTPUTS_KEY = "koravent.outputs.v1";
export const LIVE_OUTPUTS_KEY = "koravent.outputs.live.v1";
const SETTINGS_KEY = "koravent.settings.v1";
const ROOM_TIMERS_KEY = "koravent.timer-rooms.v1";

export interface RestoreContext {
  storage: BackupStorage | null;
  now: number;
  // Output and quiz displays: an open one would publish its older state over the restore.
  closeOutputWindows(): Promise<void>;
  // The revision this window holds of the replicated state stored under the key, or 0.
  heldRevision(key: string): number;
}

const revisionOf = (value: unknown): number =>
  isRecord(value) && isFiniteNumber(value.revision) ? value.revision : 0;

// States other windows replicate by revision: a restored one must outrank every held copy, so
// an open window takes it on its storage event instead of answering with its own.
const isReplicatedKey = (key: string): boolean =>
  key === SETTINGS_KEY ||
  key === ROOM_TIMERS_KEY ||
  key === LIVE_OUTPUTS_KEY ||
  (isAccountQuizKey(key) && key.startsWith("koravent.quiz."));

function outranking(
  key: string,
  text: string,
  before: string | null,
  context: RestoreContext,
): string {
  if (!isReplicatedKey(key)) return text;
  const value = parseJson(text);
  if (!isRecord(value) || typeof value.revision !== "number") return text;
  const revision =
    1 + Math.max(value.revision, revisionOf(parseJson(before)), context.heldRevision(key));
  return JSON.stringify({ ...value, revision, updatedAt: context.now });
}

// The outputs store prefers the live record at start: it is rebuilt from the restored list,
// with no blackout or identify card carried over.
function liveOutputsText(restored: string | undefined): string | undefined {
  const outputs = parseJson(restored);
  if (!Array.isArray(outputs)) return undefined;
  return JSON.stringify({
    revision: 0,
    updatedAt: 0,
    outputs: outputs.map((output: unknown) =>
      isRecord(output) ? { ...output, blackout: false, identifyUntil: null } : output,
    ),
  });
}

// Each key of the restore set with the text it ends with (undefined: removed).
function targetTexts(
  backup: ParsedBackup,
  storage: BackupStorage,
): Map<string, string | undefined> {
  const targets = new Map<string, string | undefined>();
  for (const key of BACKUP_STORE_KEYS) targets.set(key, backup.data[key]);
  targets.set(LIVE_OUTPUTS_KEY, liveOutputsText(backup.data[OUTPUTS_KEY]));
  for (const key of accountQuizKeys([...Object.keys(backup.data), ...storedKeys(storage)])) {
    targets.set(key, backup.data[key]);
  }
  return targets;
}

function putBack(storage: BackupStorage, previous: Map<string, string | null>) {
  for (const [key, text] of previous) {
    try {
      if (text === null) storage.removeItem(key);
      else storage.setItem(key, text);
    } catch {
      // Every other key is still put back.
    }
  }
}

export async function restoreBackupWith(
  backup: ParsedBackup,
  context: RestoreContext,
): Promise<void> {
  const { storage } = context;
  if (storage === null) throw new Error(RESTORE_TEXTS.appOnly);
  await context.closeOutputWindows().catch(() => {});
  const previous = new Map<string, string | null>();
  try {
    const targets = targetTexts(backup, storage);
    for (const key of targets.keys()) previous.set(key, storage.getItem(key));
    for (const [key, text] of targets) {
      if (text === undefined) storage.removeItem(key);
      else storage.setItem(key, outranking(key, text, previous.get(key) ?? null, context));
    }
  } catch {
    putBack(storage, previous);
    throw new Error(RESTORE_TEXTS.failed);
  }
}
