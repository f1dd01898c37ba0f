// Clearing every stored key of the program, and the media files those keys named, then
// starting the interface again from empty storage.
import { storedKeys, type BackupStorage } from "./backupFile";

const PROGRAM_PREFIXES = ["koravent.", "dravemil."];

export interface ClearContext {
  storage: BackupStorage | null;
  // An open display would publish its state again into the emptied storage.
  closeOutputWindows(): Promise<void>;
  // Output and quiz media: the operator is told they were removed.
  clearMedia(): Promise<void>;
  loadHome(): void;
}

export async function clearLocalDataWith(context: ClearContext): Promise<void> {
  const { storage } = context;
  if (storage === null) return;
  await context.closeOutputWindows().catch(() => {});
  await context.clearMedia().catch(() => {});
  try {
    const keys = storedKeys(storage).filter((key) =>
      PROGRAM_PREFIXES.some((prefix) => key.startsWith(prefix)),
    );
    for (const key of keys) storage.removeItem(key);
  } catch {
    // Storage refused: what is left stays; the page still starts again.
  }
  context.loadHome();
}
