import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";
import { DataSection } from "../components/settings/DataSection";
import { GuidanceSection } from "../components/settings/GuidanceSection";
import { ProPresenterSection } from "../components/settings/ProPresenterSection";
import { SoftwareUpdatesSection } from "../components/settings/SoftwareUpdatesSection";

export const Route = createFileRoute("/settings")({
  head: pageHead(
    "Settings — Koravent",
    "Change appearance, timing defaults, warnings, ProPresenter and backups.",
  ),
  component: SettingsPage,
});

function SettingsPage() {
  // The sections in the settings page's order: General, ProPresenter, Timer defaults, ...,
  // Software updates, Guidance, Data last.
  return (
    <ComingPage heading="Settings">
      <ProPresenterSection />
      <SoftwareUpdatesSection />
      <GuidanceSection />
      <DataSection />
    </ComingPage>
  );
}
