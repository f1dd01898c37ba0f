// The settings page: account and team at the top, then the preferences, updates, guidance and
// data. Every control writes to its store as soon as it is committed; there is no save button.
import { useAccount } from "../../lib/useAccount";
import { usePageAccountSession } from "../../lib/usePageAccountSession";
import { PageFrame } from "../shell/PageFrame";
import { AccountSection } from "./AccountSection";
import { DataSection } from "./DataSection";
import { GeneralSection } from "./GeneralSection";
import { GuidanceSection } from "./GuidanceSection";
import { InvitationsSection } from "./InvitationsSection";
import { MessagesSection } from "./MessagesSection";
import { ProPresenterSection } from "./ProPresenterSection";
import { ReportBrandingSection } from "./ReportBrandingSection";
import { SoftwareUpdatesSection } from "./SoftwareUpdatesSection";
import { TeamSection } from "./TeamSection";
import { TimerDefaultsSection } from "./TimerDefaultsSection";

export function SettingsPage() {
  const { mode } = useAccount();
  const session = usePageAccountSession(mode);
  return (
    <PageFrame title="Settings" subtitle="Manage your account and preferences." sessionBanner>
      <AccountSection session={session} />
      <InvitationsSection session={session} />
      <TeamSection session={session} />
      <ReportBrandingSection />
      <GeneralSection />
      <ProPresenterSection />
      <TimerDefaultsSection />
      <MessagesSection />
      <SoftwareUpdatesSection />
      <GuidanceSection />
      <DataSection />
    </PageFrame>
  );
}
