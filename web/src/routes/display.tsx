import { createFileRoute } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { OutputCanvas } from "../components/display/OutputCanvas";
import { useDisplayWakeLock } from "../components/display/useDisplayWakeLock";
import { displayHead } from "../components/pageHead";

export const Route = createFileRoute("/display")({
  head: displayHead(
    "Stage Display — Koravent",
    "Fullscreen stage confidence timer output for Koravent.",
  ),
  component: StageDisplay,
});

const DEFAULT_OUTPUT = "stage-display";

// Read once after mounting: a display window keeps the output it was opened for.
function outputIdFromAddress(): string {
  const requested = new URLSearchParams(window.location.search).get("output");
  return requested ? requested : DEFAULT_OUTPUT;
}

// The page of every output window: the output's canvas over a black backdrop. The timer
// arrives from the "#dv=" fragment and then over the state channel.
function StageDisplay() {
  useDisplayWakeLock();
  const [outputId, setOutputId] = useState<string | null>(null);
  useEffect(() => setOutputId(outputIdFromAddress()), []);
  return (
    <main className="fixed inset-0 overflow-hidden bg-black">
      {outputId !== null && <OutputCanvas outputId={outputId} variant="fullscreen" />}
    </main>
  );
}
