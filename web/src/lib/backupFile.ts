// The backup file: written from the stored texts of the backup keys, and read back with every
// check a restore needs. Reading never touches storage.
import {
  BACKUP_STORE_KEYS,
  accountQuizKeys,
  currentBackupKey,
  isBackupKey,
  mustParseAsJson,
} from "./backupKeys";
import { utf8Length } from "./csvExport";
import { isRecord } from "./fieldChecks";

export const BACKUP_LIMIT_BYTES = 8_000_000;
export const BACKUP_FILE_NAME = "Koravent-backup.json";
export const BACKUP_TYPE = "application/json";

export const BACKUP_TEXTS = {
  tooLarge: "This backup is larger than Koravent's 8 MB safety limit.",
  notJson: "This is not a valid Koravent backup file.",
  notObject: "This is not a Koravent backup file.",
  unsupportedFormat: "This backup format is not supported by this version of Koravent.",
  unsupportedData: "This backup contains unsupported data and was not imported.",
  damagedData: "This backup contains damaged data and was not imported.",
  missingVersion: "This backup is missing required version information.",
  appOnly: "Backups are available in the app only.",
} as const;

// What `parseBackup` gives: the file's members as read, "product" made current and "data" the
// accepted texts under their current keys.
export interface ParsedBackup {
  [member: string]: unknown;
  product: "Koravent";
  schemaVersion: 1;
  appVersion: string;
  exportedAt: string;
  data: Record<string, string>;
}

// The part of local storage a backup reads and a restore writes.
export type BackupStorage = Pick<Storage, "getItem" | "setItem" | "removeItem" | "key" | "length">;

// The page's local storage, or null outside a window or where the profile forbids it.
export function pageStorage(): BackupStorage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

export function storedKeys(storage: BackupStorage): string[] {
  const keys: string[] = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key !== null) keys.push(key);
  }
  return keys;
}

export function buildBackup(
  version: string,
  now: number = Date.now(),
  storage: BackupStorage | null = pageStorage(),
): string {
  if (storage === null) throw new Error(BACKUP_TEXTS.appOnly);
  const data: Record<string, string> = {};
  for (const key of [...BACKUP_STORE_KEYS, ...accountQuizKeys(storedKeys(storage))]) {
    const text = storage.getItem(key);
    if (text !== null) data[key] = text;
  }
  const file = {
    product: "Koravent",
    schemaVersion: 1,
    appVersion: version,
    exportedAt: new Date(now).toISOString(),
    data,
  };
  return JSON.stringify(file, null, 2);
}

const parsesAsJson = (text: string): boolean => {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
};

function acceptedData(data: Record<string, unknown>): Record<string, string> {
  const accepted: Record<string, string> = {};
  for (const [key, value] of Object.entries(data)) {
    const current = currentBackupKey(key);
    if (!isBackupKey(current) || typeof value !== "string") {
      throw new Error(BACKUP_TEXTS.unsupportedData);
    }
    // A later entry under the same current key replaces an earlier one.
    accepted[current] = value;
    if (mustParseAsJson(current) && !parsesAsJson(value)) {
      throw new Error(BACKUP_TEXTS.damagedData);
    }
  }
  return accepted;
}

export function parseBackup(text: string): ParsedBackup {
  if (utf8Length(text) > BACKUP_LIMIT_BYTES) throw new Error(BACKUP_TEXTS.tooLarge);
  let file: unknown;
  try {
    file = JSON.parse(text);
  } catch {
    throw new Error(BACKUP_TEXTS.notJson);
  }
  if (typeof file !== "object" || file === null) throw new Error(BACKUP_TEXTS.notObject);
  const members = file as Record<string, unknown>;
  if (
    (members.product !== "Koravent" && members.product !== "Dravemil") ||
    members.schemaVersion !== 1 ||
    typeof members.data !== "object" ||
    members.data === null
  ) {
    throw new Error(BACKUP_TEXTS.unsupportedFormat);
  }
  // An array of texts is no key list: its entries would be read as the keys "0", "1", ...
  if (!isRecord(members.data)) throw new Error(BACKUP_TEXTS.unsupportedData);
  const data = acceptedData(members.data);
  if (typeof members.appVersion !== "string" || typeof members.exportedAt !== "string") {
    throw new Error(BACKUP_TEXTS.missingVersion);
  }
  return {
    ...members,
    product: "Koravent",
    schemaVersion: 1,
    appVersion: members.appVersion,
    exportedAt: members.exportedAt,
    data,
  };
}

// The confirmation's line: when and with which version the backup was made, in local time.
export function backupOriginText(backup: ParsedBackup): string {
  const created = new Date(backup.exportedAt);
  const when = Number.isNaN(created.getTime()) ? backup.exportedAt : created.toLocaleString();
  return (
    `Created ${when} with Koravent ${backup.appVersion}. Current saved programmes, templates, ` +
    "quiz data and settings will be replaced."
  );
}
