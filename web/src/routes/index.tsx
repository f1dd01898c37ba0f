import { createFileRoute } from "@tanstack/react-router";
import { Timer } from "lucide-react";
import { webUiVersion } from "../lib/version";

export const Route = createFileRoute("/")({
  component: HomePage,
});

function HomePage() {
  return (
    <main className="flex min-h-screen flex-col items-center justify-center gap-4 p-8 text-center">
      <Timer aria-hidden className="size-12 text-amber-400" strokeWidth={1.75} />
      <h1 className="text-5xl font-bold tracking-tight">Koravent</h1>
      <p className="text-lg text-slate-300">Offline stage timing for churches and live events</p>
      <p className="max-w-md text-slate-400">
        The operator screens arrive in a coming update of Koravent.
      </p>
      <p className="font-mono text-sm text-slate-500">Version {webUiVersion}</p>
    </main>
  );
}
