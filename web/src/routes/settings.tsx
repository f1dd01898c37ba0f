import { createFileRoute } from "@tanstack/react-router";
import { pageHead } from "../components/pageHead";
import { SettingsPage } from "../components/settings/SettingsPage";

export const Route = createFileRoute("/settings")({
  head: pageHead(
    "Settings — Koravent",
    "Change appearance, timing defaults, warnings, ProPresenter and backups.",
  ),
  component: SettingsPage,
});
