// How pages act on one output: open and close its display window, and forward the output
// operations to the outputs store. In a plain browser the display is a browser window, kept
// here so "Close display" can close it again.
import { isDesktopHost } from "./host";
import {
  outputStore,
  type Output,
  type OutputPresetId,
  type OutputSettings,
} from "../stores/outputsStore";
import { closeOutputWindow, openDisplay, type DisplayWindow } from "../stores/timerStore";

const browserDisplays = new Map<string, Window>();

const isBrowserWindow = (opened: DisplayWindow | null): opened is Window =>
  opened !== null && "close" in opened;

export const displayPathOf = (outputId: string): string =>
  `/display?output=${encodeURIComponent(outputId)}`;

export const outputService = {
  kind: "physical" as const,
  canOpen: (output: Output): boolean => output.type === "physical",
  async openOutput(output: Output): Promise<void> {
    if (!outputService.canOpen(output)) return;
    const opened = await openDisplay(displayPathOf(output.id), output.monitorId, output.id);
    if (isBrowserWindow(opened)) browserDisplays.set(output.id, opened);
  },
  async closeOutput(output: Output): Promise<void> {
    if (isDesktopHost()) return closeOutputWindow(output.id);
    const opened = browserDisplays.get(output.id);
    if (opened !== undefined && !opened.closed) opened.close();
    browserDisplays.delete(output.id);
  },
  identifyOutput: (output: Output) => outputStore.identify(output.id),
  setBlackout: (output: Output, on: boolean) => outputStore.setBlackout(output.id, on),
  setEnabled: (output: Output, on: boolean) => outputStore.setEnabled(output.id, on),
  updateOutputConfig: (output: Output, patch: Partial<OutputSettings>) =>
    outputStore.updateSettings(output.id, patch),
  applyPreset: (output: Output, presetId: OutputPresetId) =>
    outputStore.applyPreset(output.id, presetId),
  renameOutput: (output: Output, name: string) => outputStore.rename(output.id, name),
};

export type OutputService = typeof outputService;

// One service serves every output today; the seam is where another kind would plug in.
export const outputServiceFor = (_output: Output): OutputService => outputService;
