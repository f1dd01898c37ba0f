import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";
import { DataSection } from "../components/settings/DataSection";
import { ProPresenterSection } from "../components/settings/ProPresenterSection";

export const Route = createFileRoute("/settings")({
  head: pageHead(
    "Settings — Koravent",
    "Change appearance, timing defaults, warnings, ProPresenter and backups.",
  ),
  component: SettingsPage,
});

function SettingsPage() {
  // The sections in the settings page's order: General, ProPresenter, Timer defaults, ...,
  // Data last.
  return (
    <ComingPage heading="Settings">
      <ProPresenterSection />
      <DataSection />
    </ComingPage>
  );
}
