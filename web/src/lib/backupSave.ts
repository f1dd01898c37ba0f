// Saving a backup: into Downloads through the desktop host, or as a browser download.
import { BACKUP_FILE_NAME, BACKUP_LIMIT_BYTES, BACKUP_TYPE, buildBackup } from "./backupFile";
import { utf8Length } from "./csvExport";
import { downloadFile, fileNameOfPath } from "./exportFile";
import { failureText } from "./failureText";
import { invoke, isDesktopHost } from "./host";

export const SAVE_BACKUP_FAILED = "Koravent could not create the backup.";

export type BackupSaveOutcome = { ok: true; status: string } | { ok: false; error: string };

export async function saveBackup(version: string): Promise<BackupSaveOutcome> {
  try {
    const content = buildBackup(version);
    if (isDesktopHost()) {
      const path = await invoke<string>("save_koravent_backup", { content });
      return {
        ok: true,
        status: `Backup saved in Downloads: ${fileNameOfPath(path)}`,
      };
    }
    // A file over the limit could never be restored, so it is not handed out either.
    if (utf8Length(content) > BACKUP_LIMIT_BYTES) return { ok: false, error: SAVE_BACKUP_FAILED };
    downloadFile(BACKUP_FILE_NAME, content, BACKUP_TYPE);
    return { ok: true, status: `${BACKUP_FILE_NAME} downloaded.` };
  } catch (failure) {
    return { ok: false, error: failureText(failure, SAVE_BACKUP_FAILED) };
  }
}
