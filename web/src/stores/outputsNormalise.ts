// The checks every stored or received output passes before any window holds it, and the repair
// of duplicate monitor assignments. A restored or hand-edited record never reaches a screen
// invalid, and one monitor never drives two outputs.
import { isMediaKey } from "../lib/mediaStore";
import {
  backgroundMediaTypes,
  BRAND_LABEL_MAX_LENGTH,
  builtInOutput,
  clockSizes,
  defaultOutputSettings,
  fontChoices,
  fontWeights,
  messageSizes,
  outputAppearances,
  readyPresetIds,
  STAGE_DISPLAY_ID,
  tickerPositions,
  tickerSpeeds,
  TIMER_SCALE_MAX,
  TIMER_SCALE_MIN,
  timerPositions,
  timerSizes,
  type BackgroundMediaType,
  type Output,
  type OutputMedia,
  type OutputOverrides,
  type OutputPresetId,
  type OutputSettings,
  type OutputSource,
  type OutputsState,
  type WarningColours,
} from "./outputsModel";

export const ROOM_ID_MAX_LENGTH = 80;

// Files the settings dialog takes, by kind: an image of at most 1.5 MB, a video of at most 3 MB.
export const LOGO_MEDIA_TYPES = ["image/png", "image/jpeg", "image/webp"] as const;
export const BACKGROUND_MEDIA_TYPES: Record<BackgroundMediaType, readonly string[]> = {
  image: LOGO_MEDIA_TYPES,
  video: ["video/mp4", "video/webm"],
};
// The stored limits were 2,100,000 and 4,500,000 characters of base64 text, which hold at most
// three quarters as many bytes; every file the dialog takes fits.
const LOGO_MAX_BYTES = 1_575_000;
const BACKGROUND_MAX_BYTES = 3_375_000;

type Fields = Record<string, unknown>;

export const isRecord = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isHexColour = (value: unknown): value is string =>
  typeof value === "string" && /^#[0-9a-f]{6}$/i.test(value);
const oneOf = <T extends string | number>(allowed: readonly T[], value: unknown, fallback: T): T =>
  allowed.includes(value as T) ? (value as T) : fallback;
const colourOr = (value: unknown, fallback: string) => (isHexColour(value) ? value : fallback);
const booleanOr = (value: unknown, fallback: boolean) =>
  typeof value === "boolean" ? value : fallback;

export function normaliseSource(value: unknown): OutputSource {
  if (isRecord(value) && value.kind === "room" && typeof value.roomId === "string")
    return { kind: "room", roomId: value.roomId.slice(0, ROOM_ID_MAX_LENGTH) };
  return { kind: "main" };
}

export function normaliseMedia(
  value: unknown,
  mediaTypes: readonly string[],
  maxBytes: number,
): OutputMedia | null {
  if (!isRecord(value) || !isMediaKey(value.mediaKey)) return null;
  const { mediaType, size } = value;
  if (typeof mediaType !== "string" || !mediaTypes.includes(mediaType.toLowerCase())) return null;
  if (!Number.isInteger(size) || (size as number) < 1 || (size as number) > maxBytes) return null;
  return {
    mediaKey: value.mediaKey,
    mediaType: mediaType.toLowerCase(),
    size: size as number,
  };
}

function colours(value: unknown): WarningColours {
  const stored = isRecord(value) ? value : {};
  const defaults = defaultOutputSettings.colours;
  return {
    green: colourOr(stored.green, defaults.green),
    amber: colourOr(stored.amber, defaults.amber),
    red: colourOr(stored.red, defaults.red),
  };
}

function background(
  stored: Fields,
): Pick<OutputSettings, "backgroundMedia" | "backgroundMediaType"> {
  const type = oneOf<BackgroundMediaType | "none">(
    backgroundMediaTypes,
    stored.backgroundMediaType,
    "none",
  );
  const media =
    type === "none"
      ? null
      : normaliseMedia(stored.backgroundMedia, BACKGROUND_MEDIA_TYPES[type], BACKGROUND_MAX_BYTES);
  return media === null || type === "none"
    ? { backgroundMedia: null, backgroundMediaType: null }
    : { backgroundMedia: media, backgroundMediaType: type };
}

function timerScale(value: unknown): number {
  return typeof value === "number" && value >= TIMER_SCALE_MIN && value <= TIMER_SCALE_MAX
    ? value
    : defaultOutputSettings.timerScale;
}

export function normaliseSettings(value: unknown): OutputSettings {
  const stored = isRecord(value) ? value : {};
  const d = defaultOutputSettings;
  return {
    font: oneOf(fontChoices, stored.font, d.font),
    fontWeight: oneOf(fontWeights, stored.fontWeight, d.fontWeight),
    timerSize: oneOf(timerSizes, stored.timerSize, d.timerSize),
    timerScale: timerScale(stored.timerScale),
    timerPosition: oneOf(timerPositions, stored.timerPosition, d.timerPosition),
    appearance: oneOf(outputAppearances, stored.appearance, d.appearance),
    background: colourOr(stored.background, d.background),
    foreground: colourOr(stored.foreground, d.foreground),
    transparentBackground: booleanOr(stored.transparentBackground, d.transparentBackground),
    colours: colours(stored.colours),
    tickerPosition: oneOf(tickerPositions, stored.tickerPosition, d.tickerPosition),
    tickerSpeed: oneOf(tickerSpeeds, stored.tickerSpeed, d.tickerSpeed),
    messageSize: oneOf(messageSizes, stored.messageSize, d.messageSize),
    showProgrammeInfo: booleanOr(stored.showProgrammeInfo, d.showProgrammeInfo),
    showBrandLabel: booleanOr(stored.showBrandLabel, d.showBrandLabel),
    brandLabel:
      typeof stored.brandLabel === "string"
        ? stored.brandLabel.slice(0, BRAND_LABEL_MAX_LENGTH)
        : d.brandLabel,
    brandLogo: normaliseMedia(stored.brandLogo, LOGO_MEDIA_TYPES, LOGO_MAX_BYTES),
    showCurrentTime: stored.showCurrentTime === true,
    currentTimeSize: oneOf(clockSizes, stored.currentTimeSize, d.currentTimeSize),
    currentTimeColour: colourOr(stored.currentTimeColour, d.currentTimeColour),
    ...background(stored),
  };
}

function overrides(value: unknown): OutputOverrides {
  const stored = isRecord(value) ? value : {};
  return { colours: stored.colours === true, ticker: stored.ticker === true };
}

// One stored or received output on the built-in output's defaults.
export function normaliseOutput(stored: Fields): Output {
  const base = builtInOutput();
  const id = typeof stored.id === "string" && stored.id !== "" ? stored.id : STAGE_DISPLAY_ID;
  const { monitorId, identifyUntil, name } = stored;
  return {
    id,
    name: typeof name === "string" && name.trim() !== "" ? name : base.name,
    type: "physical",
    monitorId: typeof monitorId === "string" && monitorId !== "" ? monitorId : null,
    enabled: booleanOr(stored.enabled, base.enabled),
    source: normaliseSource(stored.source),
    preset: oneOf<OutputPresetId>([...readyPresetIds, "custom"], stored.preset, base.preset),
    settings: normaliseSettings(stored.settings),
    blackout: stored.blackout === true,
    identifyUntil:
      typeof identifyUntil === "number" && Number.isFinite(identifyUntil) ? identifyUntil : null,
    overrides: overrides(stored.overrides),
  };
}

// A later output on a monitor already held earlier in the list loses it and is switched off.
export function repairAssignments(outputs: readonly Output[]): {
  outputs: Output[];
  repairs: number;
} {
  const seen = new Set<string>();
  let repairs = 0;
  const repaired = outputs.map((output) => {
    if (output.monitorId === null) return output;
    if (!seen.has(output.monitorId)) {
      seen.add(output.monitorId);
      return output;
    }
    repairs += 1;
    return { ...output, monitorId: null, enabled: false };
  });
  return { outputs: repaired, repairs };
}

const finiteOr0 = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) ? value : 0;

// A stored or received state made safe to hold, or null when it holds no outputs at all.
export function normaliseOutputsState(value: unknown): OutputsState | null {
  if (!isRecord(value) || !Array.isArray(value.outputs) || value.outputs.length === 0) return null;
  const outputs = value.outputs.filter(isRecord).map(normaliseOutput);
  if (outputs.length === 0) return null;
  // The built-in output is never lost, whatever a stored list says.
  if (!outputs.some((output) => output.id === STAGE_DISPLAY_ID)) outputs.unshift(builtInOutput());
  const repaired = repairAssignments(outputs);
  const earlier = value.assignmentRepairs;
  const carried = Number.isInteger(earlier) && (earlier as number) > 0 ? (earlier as number) : 0;
  const repairs = carried + repaired.repairs;
  return {
    revision: finiteOr0(value.revision),
    updatedAt: finiteOr0(value.updatedAt),
    outputs: repaired.outputs,
    ...(repairs > 0 ? { assignmentRepairs: repairs } : {}),
  };
}

// Newer means a higher revision, or the same revision changed later.
export function isNewerOutputsState(incoming: OutputsState, held: OutputsState): boolean {
  if (incoming.revision !== held.revision) return incoming.revision > held.revision;
  return incoming.updatedAt > held.updatedAt;
}
