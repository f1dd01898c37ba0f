import { createFileRoute } from "@tanstack/react-router";
import { ComingPage } from "../components/ComingPage";
import { pageHead } from "../components/pageHead";

export const Route = createFileRoute("/settings")({
  head: pageHead(
    "Settings — Koravent",
    "Change appearance, timing defaults, warnings, ProPresenter and backups.",
  ),
  component: SettingsPage,
});

function SettingsPage() {
  return <ComingPage heading="Settings" />;
}
