// Sizes and placement of the stage canvas, in units of the canvas itself (cqw, cqh), so a small
// preview and a fullscreen window look alike.
import type { TimerColour } from "../../stores/timerStore";
import type { WarningColours } from "../../stores/appSettings";
import { timerSizeUnits, type TimerPosition, type TimerSize } from "../../stores/outputsStore";

export function digitSize(size: TimerSize, scale: number): string {
  const { width, height } = timerSizeUnits[size];
  return `min(${round(width * scale)}cqw, ${round(height * scale)}cqh)`;
}

// The identify card ignores the fine scale so every screen's card looks the same.
export function identifySizes(size: TimerSize): { label: string; number: string } {
  const { width, height } = timerSizeUnits[size];
  return {
    label: `min(${round(width / 3)}cqw, ${round(height / 3)}cqh)`,
    number: `min(${width}cqw, ${height}cqh)`,
  };
}

// Floating-point products such as 32 × 1.6 are cut back to a readable length.
function round(value: number): number {
  return Math.round(value * 10_000) / 10_000;
}

export function digitColour(colour: TimerColour, colours: WarningColours): string {
  if (colour === "red") return colours.red;
  if (colour === "green") return colours.green;
  return colours.amber;
}

type Edge = "start" | "center" | "end";

export interface Placement {
  justifyContent: "flex-start" | "center" | "flex-end";
  alignItems: "flex-start" | "center" | "flex-end";
  textAlign: "left" | "center" | "right";
}

const flexOf: Record<Edge, "flex-start" | "center" | "flex-end"> = {
  start: "flex-start",
  center: "center",
  end: "flex-end",
};

const verticalEdge: Record<string, Edge> = { top: "start", centre: "center", bottom: "end" };
const horizontalEdge: Record<string, Edge> = { left: "start", centre: "center", right: "end" };
const alignText = { start: "left", center: "center", end: "right" } as const;

// The first word places the digits vertically, the second horizontally; "centre" alone is both.
export function placementOf(position: TimerPosition): Placement {
  const [vertical = "centre", horizontal = "centre"] = position.split("-");
  const across = horizontalEdge[horizontal] ?? "center";
  return {
    justifyContent: flexOf[verticalEdge[vertical] ?? "center"],
    alignItems: flexOf[across],
    textAlign: alignText[across],
  };
}

// A colour at a given opacity, for tints of the text colour over any background.
export function tint(colour: string, percent: number): string {
  return `color-mix(in srgb, ${colour} ${percent}%, transparent)`;
}
