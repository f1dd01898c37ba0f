// The "Backup and restore" block of the settings page's Data section.
import { useRef, useState } from "react";
import {
  backupOriginText,
  loadHome,
  parseBackup,
  restoreBackup,
  type ParsedBackup,
} from "../../lib/backup";
import { saveBackup } from "../../lib/backupSave";
import { failureText } from "../../lib/failureText";
import { webUiVersion } from "../../lib/version";
import { destructiveButton, plainButton } from "../consoles/buttons";
import { SessionActiveNotice } from "./SessionActiveNotice";
import { useSessionActive } from "./useSessionActive";

const READ_FAILED = "Koravent could not read this backup.";
const RESTORE_FAILED = "Koravent could not restore this backup.";

export function BackupRestoreBlock() {
  const sessionActive = useSessionActive();
  const chooser = useRef<HTMLInputElement>(null);
  const [status, setStatus] = useState("");
  const [error, setError] = useState("");
  const [pending, setPending] = useState<ParsedBackup | null>(null);

  const clearLines = () => {
    setStatus("");
    setError("");
  };

  async function save() {
    clearLines();
    const outcome = await saveBackup(webUiVersion);
    if (outcome.ok) setStatus(outcome.status);
    else setError(outcome.error);
  }

  async function choose(input: HTMLInputElement) {
    const file = input.files?.[0];
    if (file === undefined) return;
    clearLines();
    try {
      setPending(parseBackup(await file.text()));
    } catch (failure) {
      setError(failureText(failure, READ_FAILED));
    } finally {
      // The same file can be chosen again.
      input.value = "";
    }
  }

  async function restore(backup: ParsedBackup) {
    try {
      await restoreBackup(backup);
      loadHome();
    } catch (failure) {
      setPending(null);
      setError(failureText(failure, RESTORE_FAILED));
    }
  }

  return (
    <div className="space-y-3">
      <h3 className="text-base font-semibold">Backup and restore</h3>
      <p className="text-sm text-muted-foreground">
        Protects programmes, templates, quiz data, rooms, branding and settings. Active timers,
        collaboration links and access credentials are never included.
      </p>
      <div className="flex flex-wrap gap-2">
        <button type="button" className={plainButton} onClick={() => void save()}>
          Save backup
        </button>
        <button
          type="button"
          className={plainButton}
          disabled={sessionActive}
          onClick={() => chooser.current?.click()}
        >
          Restore backup
        </button>
        <input
          ref={chooser}
          type="file"
          accept="application/json,.json"
          aria-label="Choose Koravent backup"
          className="hidden"
          disabled={sessionActive}
          onChange={(event) => void choose(event.currentTarget)}
        />
      </div>
      {sessionActive && <SessionActiveNotice text="End the active session before restoring." />}
      <p role="status" className="text-sm text-muted-foreground">
        {status}
      </p>
      <p role="alert" className="text-sm text-destructive">
        {error}
      </p>
      {pending !== null && (
        <div className="space-y-3 rounded-md border bg-muted/40 p-4">
          <p className="font-semibold">Restore this Koravent backup?</p>
          <p className="text-sm text-muted-foreground">{backupOriginText(pending)}</p>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={plainButton} onClick={() => setPending(null)}>
              Cancel
            </button>
            <button
              type="button"
              className={destructiveButton}
              onClick={() => void restore(pending)}
            >
              Replace and restore
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
