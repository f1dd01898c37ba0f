// The settings page's "Data" section: backups, resetting the preferences and, at the bottom,
// clearing local data.
import { BackupRestoreBlock } from "./BackupRestoreBlock";
import { ClearLocalDataBlock } from "./ClearLocalDataBlock";
import { ResetSettingsBlock } from "./ResetSettingsBlock";
import { SettingsSection } from "./SettingsSection";

export function DataSection() {
  return (
    <SettingsSection title="Data">
      <BackupRestoreBlock />
      <hr />
      <ResetSettingsBlock />
      <hr />
      <ClearLocalDataBlock />
    </SettingsSection>
  );
}
