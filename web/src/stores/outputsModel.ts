// Stage outputs: one record per stage screen, its look, the ready-made looks (presets) and the
// tables the renderer draws with. Logo and background bytes live in the media store of this
// device; an output carries only their key, media type and size.
import type { MediaRecord } from "../lib/mediaStore";
import type { MessageSize, TickerPosition, TickerSpeed, WarningColours } from "./appSettings";

export type { MessageSize, TickerPosition, TickerSpeed, WarningColours } from "./appSettings";

export const STAGE_DISPLAY_ID = "stage-display";

export const fontChoices = ["mono", "sans", "condensed", "serif"] as const;
export type FontChoice = (typeof fontChoices)[number];
export const fontWeights = [400, 600, 800] as const;
export type FontWeight = (typeof fontWeights)[number];
export const timerSizes = ["small", "medium", "large", "xlarge"] as const;
export type TimerSize = (typeof timerSizes)[number];
export const timerPositions = [
  "top-left",
  "top-centre",
  "top-right",
  "centre-left",
  "centre",
  "centre-right",
  "bottom-left",
  "bottom-centre",
  "bottom-right",
] as const;
export type TimerPosition = (typeof timerPositions)[number];
export const outputAppearances = ["dark", "light", "custom"] as const;
export type OutputAppearance = (typeof outputAppearances)[number];
export const clockSizes = ["small", "medium", "large"] as const;
export type ClockSize = (typeof clockSizes)[number];
export const backgroundMediaTypes = ["image", "video"] as const;
export type BackgroundMediaType = (typeof backgroundMediaTypes)[number];
export const tickerPositions = ["top", "bottom"] as const satisfies readonly TickerPosition[];
export const tickerSpeeds = ["slow", "normal", "fast"] as const satisfies readonly TickerSpeed[];
export const messageSizes = ["small", "medium", "large"] as const satisfies readonly MessageSize[];

export const TIMER_SCALE_MIN = 0.6;
export const TIMER_SCALE_MAX = 1.6;
export const BRAND_LABEL_MAX_LENGTH = 50;

// A file of the media store (see lib/mediaStore): its key, its media type ("image/png") and
// its size in bytes.
export type OutputMedia = MediaRecord;

export interface OutputSettings {
  font: FontChoice;
  fontWeight: FontWeight;
  timerSize: TimerSize;
  timerScale: number;
  timerPosition: TimerPosition;
  appearance: OutputAppearance;
  background: string;
  foreground: string;
  transparentBackground: boolean;
  colours: WarningColours;
  tickerPosition: TickerPosition;
  tickerSpeed: TickerSpeed;
  messageSize: MessageSize;
  showProgrammeInfo: boolean;
  showBrandLabel: boolean;
  brandLabel: string;
  // A PNG, JPEG or WebP image.
  brandLogo: OutputMedia | null;
  showCurrentTime: boolean;
  currentTimeSize: ClockSize;
  currentTimeColour: string;
  backgroundMedia: OutputMedia | null;
  // Null whenever backgroundMedia is null.
  backgroundMediaType: BackgroundMediaType | null;
}

export type OutputSource = { kind: "main" } | { kind: "room"; roomId: string };

export interface OutputOverrides {
  colours?: boolean;
  ticker?: boolean;
}

export type OutputPresetId = "standard" | "large-stage" | "confidence" | "audience" | "custom";
export type ReadyPresetId = Exclude<OutputPresetId, "custom">;

export interface Output {
  id: string;
  name: string;
  type: "physical";
  monitorId: string | null;
  enabled: boolean;
  source: OutputSource;
  preset: OutputPresetId;
  settings: OutputSettings;
  // Transient: plain black screen.
  blackout: boolean;
  // Transient: the identify card shows while this instant is later than now.
  identifyUntil: number | null;
  overrides: OutputOverrides;
}

export interface OutputsState {
  revision: number;
  updatedAt: number;
  outputs: Output[];
  assignmentRepairs?: number;
}

export type OutputStatus = "off" | "blackout" | "live" | "ready";

export const defaultOutputSettings: Readonly<OutputSettings> = Object.freeze({
  font: "mono",
  fontWeight: 600,
  timerSize: "large",
  timerScale: 1,
  timerPosition: "centre",
  appearance: "dark",
  background: "#07110b",
  foreground: "#f3f7f4",
  transparentBackground: false,
  colours: Object.freeze({
    green: "#22c55e",
    amber: "#f59e0b",
    red: "#ef4444",
  }),
  tickerPosition: "bottom",
  tickerSpeed: "normal",
  messageSize: "medium",
  showProgrammeInfo: false,
  showBrandLabel: false,
  brandLabel: "KORAVENT",
  brandLogo: null,
  showCurrentTime: false,
  currentTimeSize: "medium",
  currentTimeColour: "#38bdf8",
  backgroundMedia: null,
  backgroundMediaType: null,
} satisfies OutputSettings);

export const freshDefaultSettings = (): OutputSettings => ({
  ...defaultOutputSettings,
  colours: { ...defaultOutputSettings.colours },
});

// The themes offered by the page and the dialog: "custom" changes the appearance only.
export const appearanceColours: Record<
  Exclude<OutputAppearance, "custom">,
  Pick<OutputSettings, "background" | "foreground">
> = {
  dark: { background: "#07110b", foreground: "#f3f7f4" },
  light: { background: "#f7faf8", foreground: "#17211a" },
};

export interface OutputPreset {
  label: string;
  description: string;
  settings: OutputSettings;
}

const presetOf = (
  label: string,
  description: string,
  changes: Partial<OutputSettings>,
): OutputPreset => ({
  label,
  description,
  settings: { ...freshDefaultSettings(), ...changes },
});

export const OutputPreset: Readonly<Record<ReadyPresetId, OutputPreset>> = Object.freeze({
  standard: presetOf("Standard", "Balanced timer for most rooms.", {}),
  "large-stage": presetOf("Large Stage", "Maximum legibility on a big stage TV.", {
    timerSize: "xlarge",
    fontWeight: 800,
    messageSize: "large",
    timerPosition: "centre",
  }),
  confidence: presetOf("Confidence Monitor", "Smaller timer, message across the top.", {
    timerSize: "medium",
    timerPosition: "bottom-centre",
    tickerPosition: "top",
    messageSize: "small",
  }),
  audience: presetOf("Audience", "Branded view with the current and next programme item.", {
    font: "sans",
    fontWeight: 800,
    timerSize: "large",
    timerPosition: "centre",
    showProgrammeInfo: true,
    showBrandLabel: true,
  }),
});

export const readyPresetIds = Object.keys(OutputPreset) as ReadyPresetId[];

export function builtInOutput(): Output {
  return {
    id: STAGE_DISPLAY_ID,
    name: "Stage Display",
    type: "physical",
    monitorId: null,
    enabled: true,
    source: { kind: "main" },
    preset: "standard",
    settings: freshDefaultSettings(),
    blackout: false,
    identifyUntil: null,
    overrides: {},
  };
}
