// The settings page's "Data" section: backups and, at the bottom, clearing local data.
import { BackupRestoreBlock } from "./BackupRestoreBlock";
import { ClearLocalDataBlock } from "./ClearLocalDataBlock";
import { SettingsSection } from "./SettingsSection";

export function DataSection() {
  return (
    <SettingsSection title="Data">
      <BackupRestoreBlock />
      <hr />
      <ClearLocalDataBlock />
    </SettingsSection>
  );
}
