// Backups and clearing local data, wired to this window's storage, displays and stores.
import { clearLocalDataWith } from "./clearLocalData";
import { pageStorage, type ParsedBackup } from "./backupFile";
import { LIVE_OUTPUTS_KEY, restoreBackupWith } from "./backupRestore";
import { mediaStore } from "./mediaStore";
import { closeAllOutputWindows } from "../stores/outputWindows";
import { getOutputsState } from "../stores/outputsStore";
import { quizStateKey, readQuizAccountPart } from "../stores/quizKeys";
import { getQuizState } from "../stores/quizStore";
import { getSettingsState, SETTINGS_STORAGE_KEY } from "../stores/settingsStore";

export {
  BACKUP_FILE_NAME,
  BACKUP_LIMIT_BYTES,
  BACKUP_TEXTS,
  BACKUP_TYPE,
  backupOriginText,
  buildBackup,
  parseBackup,
  type ParsedBackup,
} from "./backupFile";
export { RESTORE_TEXTS } from "./backupRestore";

// The revisions the stores of this window hold, by the key their state is stored under.
function heldRevision(key: string): number {
  if (key === SETTINGS_STORAGE_KEY) return getSettingsState().revision;
  if (key === LIVE_OUTPUTS_KEY) return getOutputsState().revision;
  if (key === quizStateKey(readQuizAccountPart())) return getQuizState().revision;
  return 0;
}

// A full page load of "/": every store reads storage afresh.
const loadHome = () => window.location.assign("/");

export const restoreBackup = (backup: ParsedBackup): Promise<void> =>
  restoreBackupWith(backup, {
    storage: pageStorage(),
    now: Date.now(),
    closeOutputWindows: closeAllOutputWindows,
    heldRevision,
  });

export const clearLocalData = (): Promise<void> =>
  clearLocalDataWith({
    storage: pageStorage(),
    closeOutputWindows: closeAllOutputWindows,
    clearMedia: async () => void (await mediaStore.removeWhere(() => true)),
    loadHome,
  });

export { loadHome };
