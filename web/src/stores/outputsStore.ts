// The outputs of this window: the engine wired to the real channel, clock and storage, and the
// hooks pages and display windows read them with.
import { useEffect, useState } from "react";
import { mediaStore } from "../lib/mediaStore";
import { newRecordId } from "../lib/recordId";
import { createStateChannel, readStoredState } from "../lib/stateChannel";
import { writeLocal } from "../lib/storage";
import {
  createOutputsEngine,
  OUTPUTS_CHANNEL,
  OUTPUTS_LIVE_STORAGE_KEY,
  type OutputsActions,
} from "./outputsEngine";
import { builtInOutput, STAGE_DISPLAY_ID, type Output, type OutputsState } from "./outputsModel";
import { isIdentifying } from "./outputsRead";
import { useStartedStore } from "./useStartedStore";

export * from "./outputsModel";
export * from "./outputLooks";
export { effectiveOutputSettings, isIdentifying, outputStatus, tickerChange } from "./outputsRead";
export type { OutputLookSettings, TickerLook } from "./outputsRead";
export { MEDIA_STORE_FAILED, storeOutputMediaFile } from "./outputsMedia";
export type { OutputMediaOutcome } from "./outputsMedia";
export {
  BACKGROUND_MEDIA_TYPES,
  LOGO_MEDIA_TYPES,
  normaliseOutputsState,
} from "./outputsNormalise";
export {
  IDENTIFY_MS,
  OUTPUTS_CHANNEL,
  OUTPUTS_LIVE_STORAGE_KEY,
  OUTPUTS_STORAGE_KEY,
  type OutputsActions,
} from "./outputsEngine";

const engine = createOutputsEngine({
  channel: createStateChannel(OUTPUTS_CHANNEL, OUTPUTS_LIVE_STORAGE_KEY),
  now: () => Date.now(),
  newOutputId: () => newRecordId("output"),
  readStored: readStoredState,
  writeStored: (key, text) => void writeLocal(key, text),
  mediaStore,
});

export const outputStore = engine.actions;
export const ensureOutputsStarted = (): void => engine.ensureStarted();
export const getOutputsState = (): OutputsState => engine.getState();
export const subscribeOutputs = (listener: () => void): (() => void) => engine.subscribe(listener);
// For the app-run check: a new native run ends every blackout and identify card.
export const clearTransientOutputState = (): void => {
  engine.ensureStarted();
  engine.actions.clearTransientOutputState();
};

export function useOutputsState(): OutputsState {
  return useStartedStore(subscribeOutputs, getOutputsState, ensureOutputsStarted);
}

export function useOutputs(): { outputs: Output[]; actions: OutputsActions } {
  return { outputs: useOutputsState().outputs, actions: outputStore };
}

// The output with this id, else the first output of the list; "identifying" ends by itself.
export function findOutput(outputs: readonly Output[], id = STAGE_DISPLAY_ID): Output {
  return outputs.find((output) => output.id === id) ?? outputs[0] ?? builtInOutput();
}

export function useOutput(id?: string | null): {
  output: Output;
  identifying: boolean;
} {
  const { outputs } = useOutputs();
  const output = findOutput(outputs, id || STAGE_DISPLAY_ID);
  const [, rerender] = useState(0);
  const until = output.identifyUntil;
  useEffect(() => {
    if (until === null) return;
    const wait = until - Date.now();
    if (wait <= 0) return;
    const timer = setTimeout(() => rerender((n) => n + 1), wait + 50);
    return () => clearTimeout(timer);
  }, [until]);
  return { output, identifying: isIdentifying(output, Date.now()) };
}
