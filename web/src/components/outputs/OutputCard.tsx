// One output on the Output Manager: its monitor, status, switches, window buttons, content and
// theme, and a live preview.
import { useState } from "react";
import type { MonitorInfo } from "../../lib/monitors";
import { outputServiceFor } from "../../lib/outputService";
import { cn } from "../../lib/utils";
import {
  appearanceColours,
  outputStatus,
  outputStore,
  STAGE_DISPLAY_ID,
  type Output,
  type OutputAppearance,
  type OutputStatus,
} from "../../stores/outputsStore";
import { destructiveButton, plainButton, toggledButton } from "../consoles/buttons";
import { OutputCanvas } from "../display/OutputCanvas";
import type { RoomTimerView } from "../display/stageContent";
import { Toggle } from "../display/settingsControls";
import { OutputNameButton } from "./OutputNameButton";
import { canOpenDisplay, monitorLine } from "./outputTexts";

export type CardDialog = "preview" | "monitor" | "settings";

interface OutputCardProps {
  output: Output;
  monitors: readonly MonitorInfo[];
  rooms: readonly RoomTimerView[];
  mainLive: boolean;
  onDialog: (dialog: CardDialog) => void;
  onError: (text: string) => void;
}

const statusLook: Record<OutputStatus, { label: string; dot: string }> = {
  ready: { label: "Ready", dot: "bg-emerald-500" },
  live: { label: "Live", dot: "bg-emerald-500 animate-pulse" },
  blackout: { label: "Blackout", dot: "bg-red-500" },
  off: { label: "Off", dot: "bg-muted-foreground" },
};

const running = (state: string) => state === "running" || state === "overtime";

function contentLive(output: Output, rooms: readonly RoomTimerView[], mainLive: boolean) {
  const { source } = output;
  if (source.kind === "main") return mainLive;
  const room = rooms.find((candidate) => candidate.id === source.roomId);
  return room !== undefined && running(room.state);
}

function themePatch(appearance: OutputAppearance) {
  return appearance === "custom"
    ? { appearance }
    : { appearance, ...appearanceColours[appearance] };
}

const selectClass = "mt-1 w-full rounded-md border bg-background px-2 py-1.5 text-sm";

export function OutputCard({
  output,
  monitors,
  rooms,
  mainLive,
  onDialog,
  onError,
}: OutputCardProps) {
  const service = outputServiceFor(output);
  const line = monitorLine(output, monitors);
  const status = statusLook[outputStatus(output, contentLive(output, rooms, mainLive))];
  const [removing, setRemoving] = useState(false);
  const sourceValue = output.source.kind === "room" ? `room:${output.source.roomId}` : "main";
  const act = (work: Promise<void>) => work.catch((refusal: unknown) => onError(String(refusal)));

  return (
    <article
      className="rounded-lg border bg-card p-4 text-card-foreground"
      data-output-id={output.id}
    >
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <OutputNameButton output={output} />
          <p className="text-sm text-muted-foreground">Physical Display</p>
          <p
            className={cn(
              "text-sm",
              line.kind === "disconnected" ? "text-red-600" : "text-muted-foreground",
            )}
          >
            {line.text}
          </p>
        </div>
        <div className="flex items-center gap-3">
          <span className="flex items-center gap-1.5 text-sm">
            <span className={cn("inline-block h-2.5 w-2.5 rounded-full", status.dot)} />
            {status.label}
          </span>
          <span className="text-sm">{output.enabled ? "On" : "Off"}</span>
          <Toggle
            label="Output on"
            checked={output.enabled}
            onChange={(on) => service.setEnabled(output, on)}
          />
        </div>
      </header>

      <div className="mt-3 flex flex-wrap gap-2">
        <button type="button" className={plainButton} onClick={() => onDialog("preview")}>
          Preview
        </button>
        <button
          type="button"
          className={plainButton}
          disabled={!canOpenDisplay(output, monitors)}
          onClick={() => void act(service.openOutput(output))}
        >
          Open display
        </button>
        <button
          type="button"
          className={plainButton}
          onClick={() => void act(service.closeOutput(output))}
        >
          Close display
        </button>
        <button type="button" className={plainButton} onClick={() => onDialog("monitor")}>
          {output.monitorId === null ? "Assign display" : "Change display"}
        </button>
        <button type="button" className={plainButton} onClick={() => onDialog("settings")}>
          Appearance &amp; branding
        </button>
        <button
          type="button"
          className={plainButton}
          onClick={() => service.identifyOutput(output)}
        >
          Identify
        </button>
        <button
          type="button"
          className={cn(plainButton, output.blackout && toggledButton)}
          aria-pressed={output.blackout}
          onClick={() => service.setBlackout(output, !output.blackout)}
        >
          {output.blackout ? "Blackout on" : "Blackout"}
        </button>
      </div>

      <div className="mt-4 grid gap-4 md:grid-cols-2">
        <div className="grid gap-3">
          <label className="text-sm">
            <span className="font-medium">Content shown</span>
            <span className="block text-muted-foreground">
              Choose the independent timer channel for this screen.
            </span>
            <select
              aria-label={`${output.name} content source`}
              className={selectClass}
              value={sourceValue}
              onChange={(event) => {
                const value = event.target.value;
                outputStore.assignSource(
                  output.id,
                  value === "main" ? { kind: "main" } : { kind: "room", roomId: value.slice(5) },
                );
              }}
            >
              <option value="main">Main event timer</option>
              {rooms.map((room) => (
                <option key={room.id} value={`room:${room.id}`}>
                  Room: {room.name}
                </option>
              ))}
            </select>
          </label>
          <label className="text-sm">
            <span className="font-medium">Display theme</span>
            <span className="block text-muted-foreground">Independent for this screen.</span>
            <select
              aria-label={`${output.name} display theme`}
              className={selectClass}
              value={output.settings.appearance}
              onChange={(event) =>
                service.updateOutputConfig(
                  output,
                  themePatch(event.target.value as OutputAppearance),
                )
              }
            >
              <option value="dark">Dark</option>
              <option value="light">Light</option>
              <option value="custom">Custom</option>
            </select>
          </label>
        </div>
        <div className="aspect-video overflow-hidden rounded-md border">
          <OutputCanvas outputId={output.id} variant="preview" />
        </div>
      </div>

      {output.id !== STAGE_DISPLAY_ID && output.monitorId === null && (
        <div className="mt-4 flex flex-wrap items-center justify-between gap-2 rounded-md border border-dashed p-3 text-sm">
          <p>
            This saved output is unassigned. Assign a display or remove the card if it is no longer
            needed.
          </p>
          <button
            type="button"
            className={destructiveButton}
            disabled={removing}
            onClick={() => {
              setRemoving(true);
              void service
                .closeOutput(output)
                .catch(() => undefined)
                .then(() => outputStore.removeOutput(output.id));
            }}
          >
            Remove output
          </button>
        </div>
      )}
    </article>
  );
}
