// The outputs of this computer in one window, kept alike with every other window and persisted
// in local storage. Every change is a new revision published on the channel.
import type { MediaStore } from "../lib/mediaStore";
import type { StateChannel } from "../lib/stateChannel";
import {
  builtInOutput,
  OutputPreset,
  STAGE_DISPLAY_ID,
  type Output,
  type OutputPresetId,
  type OutputSettings,
  type OutputSource,
  type OutputsState,
} from "./outputsModel";
import {
  isNewerOutputsState,
  isRecord,
  normaliseOutputsState,
  normaliseSource,
  ROOM_ID_MAX_LENGTH,
} from "./outputsNormalise";
import { joinChannel } from "./joinChannel";
import {
  findLegacyOutputMedia,
  importLegacyOutputMedia,
  withImportedMedia,
  withLegacyFields,
  type LegacyOutputMedia,
} from "./outputsLegacyMedia";
import { createListeners, onceInWindow } from "./storeCore";

export const OUTPUTS_CHANNEL = "koravent-outputs";
export const OUTPUTS_STORAGE_KEY = "koravent.outputs.v1";
export const OUTPUTS_LIVE_STORAGE_KEY = "koravent.outputs.live.v1";
export const IDENTIFY_MS = 5000;

export interface OutputsActions {
  addPhysicalOutput(monitorId: string, name?: string): string | null;
  removeOutput(id: string): void;
  rename(id: string, name: string): void;
  assignSource(id: string, source: OutputSource): void;
  assignRoomToOutput(roomId: string, outputId: string | null): void;
  assignMonitor(id: string, monitorId: string | null): boolean;
  clearAssignmentRepairNotice(): void;
  setEnabled(id: string, on: boolean): void;
  setBlackout(id: string, on: boolean): void;
  identify(id: string): void;
  clearIdentify(id: string): void;
  updateSettings(id: string, patch: Partial<OutputSettings>): void;
  applyPreset(id: string, presetId: OutputPresetId): void;
  indexOf(id: string): number;
  // Clears blackout and identify on every output as one change. For the app-run check when it
  // finds a new native run; no window clears them at its own start.
  clearTransientOutputState(): void;
}

export interface OutputsEngineDeps {
  channel: Pick<StateChannel, "start" | "publish" | "onState" | "onRequest">;
  now(): number;
  newOutputId(): string;
  readStored(key: string): unknown;
  writeStored(key: string, text: string): void;
  // Where logos and backgrounds stored in the earlier data-URL form are moved at start.
  mediaStore: Pick<MediaStore, "put">;
}

export interface OutputsEngine {
  ensureStarted(): void;
  getState(): OutputsState;
  subscribe(listener: () => void): () => void;
  actions: OutputsActions;
}

// The lasting record leaves out what only matters to the running program.
function lastingRecord(outputs: readonly Output[]) {
  return outputs.map(({ blackout: _blackout, identifyUntil: _identify, ...lasting }) => lasting);
}

const TICKER_FIELDS = ["tickerPosition", "tickerSpeed", "messageSize"] as const;

export function createOutputsEngine(deps: OutputsEngineDeps): OutputsEngine {
  let state: OutputsState = {
    revision: 0,
    updatedAt: 0,
    outputs: [builtInOutput()],
  };
  const { subscribe, notify } = createListeners();
  const hasWindow = () => typeof window !== "undefined";
  // Data-URL media found at start, kept in the lasting record until imported.
  let waitingMedia = new Map<string, LegacyOutputMedia>();

  const writeLasting = () =>
    deps.writeStored(
      OUTPUTS_STORAGE_KEY,
      JSON.stringify(withLegacyFields(lastingRecord(state.outputs), waitingMedia)),
    );

  // The repair count is not carried: the notice ends at the first change.
  function commit(outputs: Output[]) {
    state = { revision: state.revision + 1, updatedAt: deps.now(), outputs };
    writeLasting();
    if (hasWindow()) deps.channel.publish(state);
    notify();
  }

  const changeOne = (id: string, change: (output: Output) => Output) =>
    commit(state.outputs.map((output) => (output.id === id ? change(output) : output)));
  const find = (id: string) => state.outputs.find((output) => output.id === id);

  function merge(incoming: unknown) {
    const next = normaliseOutputsState(incoming);
    if (next === null || !isNewerOutputsState(next, state)) return;
    state = next;
    notify();
  }

  const actions: OutputsActions = {
    addPhysicalOutput(monitorId, name = "New Display") {
      if (typeof monitorId !== "string" || monitorId === "") return null;
      if (state.outputs.some((output) => output.monitorId === monitorId)) return null;
      const id = deps.newOutputId();
      commit([...state.outputs, { ...builtInOutput(), id, name, monitorId }]);
      return id;
    },
    removeOutput(id) {
      if (id === STAGE_DISPLAY_ID) return;
      commit(state.outputs.filter((output) => output.id !== id));
    },
    rename(id, name) {
      const trimmed = name.trim();
      if (trimmed !== "") changeOne(id, (output) => ({ ...output, name: trimmed }));
    },
    assignSource(id, source) {
      const room = source.kind === "room" && source.roomId !== "";
      changeOne(id, (output) => ({
        ...output,
        source: room ? normaliseSource(source) : { kind: "main" },
      }));
    },
    assignRoomToOutput(roomId, outputId) {
      if (roomId === "") return;
      const room = roomId.slice(0, ROOM_ID_MAX_LENGTH);
      commit(
        state.outputs.map((output) => {
          if (output.id === outputId) return { ...output, source: { kind: "room", roomId: room } };
          const showsRoom = output.source.kind === "room" && output.source.roomId === room;
          return showsRoom ? { ...output, source: { kind: "main" } } : output;
        }),
      );
    },
    assignMonitor(id, monitorId) {
      if (find(id) === undefined) return false;
      if (monitorId !== null && (typeof monitorId !== "string" || monitorId === "")) return false;
      commit(
        state.outputs.map((output) => {
          if (output.id === id) return { ...output, type: "physical", monitorId };
          if (monitorId !== null && output.monitorId === monitorId)
            return { ...output, monitorId: null, enabled: false };
          return output;
        }),
      );
      return true;
    },
    clearAssignmentRepairNotice() {
      if (!state.assignmentRepairs) return;
      state = { ...state, assignmentRepairs: 0 };
      notify();
    },
    setEnabled(id, on) {
      changeOne(id, (output) => ({ ...output, enabled: on }));
    },
    setBlackout(id, on) {
      changeOne(id, (output) => ({ ...output, blackout: on }));
    },
    identify(id) {
      const until = deps.now() + IDENTIFY_MS;
      changeOne(id, (output) => ({ ...output, identifyUntil: until }));
    },
    clearIdentify(id) {
      changeOne(id, (output) => ({ ...output, identifyUntil: null }));
    },
    updateSettings(id, patch) {
      if (find(id) === undefined) return;
      changeOne(id, (output) => ({
        ...output,
        settings: {
          ...output.settings,
          ...patch,
          colours: { ...(patch.colours ?? output.settings.colours) },
        },
        preset: "custom",
        overrides: {
          colours: output.overrides.colours === true || "colours" in patch,
          ticker: output.overrides.ticker === true || TICKER_FIELDS.some((field) => field in patch),
        },
      }));
    },
    applyPreset(id, presetId) {
      if (presetId === "custom") return;
      const preset = OutputPreset[presetId];
      changeOne(id, (output) => ({
        ...output,
        preset: presetId,
        settings: {
          ...preset.settings,
          colours: { ...preset.settings.colours },
        },
        // Colours follow the application settings again; the ticker is the preset's own.
        overrides: { colours: false, ticker: true },
      }));
    },
    indexOf(id) {
      return state.outputs.findIndex((output) => output.id === id) + 1;
    },
    clearTransientOutputState() {
      commit(
        state.outputs.map((output) => ({
          ...output,
          blackout: false,
          identifyUntil: null,
        })),
      );
    },
  };

  function loadLasting(stored: unknown) {
    if (!Array.isArray(stored) || stored.length === 0) return;
    const outputs = stored.map((output: unknown) =>
      typeof output === "object" && output !== null
        ? { ...output, blackout: false, identifyUntil: null }
        : output,
    );
    const loaded = normaliseOutputsState({
      revision: 1,
      updatedAt: 1,
      outputs,
    });
    if (loaded !== null) state = loaded;
  }

  // Blackout and identify are taken as the other windows hold them: a display opened a minute
  // after a blackout must stay black. Only a new native run clears them.
  function loadLive(stored: unknown) {
    const live = normaliseOutputsState(stored);
    if (live === null) return;
    const repairs = Math.max(state.assignmentRepairs ?? 0, live.assignmentRepairs ?? 0);
    state = {
      revision: Math.max(state.revision, live.revision),
      updatedAt: Math.max(state.updatedAt, live.updatedAt),
      outputs: live.outputs,
      ...(repairs > 0 ? { assignmentRepairs: repairs } : {}),
    };
  }

  // Every data URL is imported before one change takes them all; media that could not be
  // imported is dropped from the lasting record then.
  async function importWaitingMedia() {
    const imported = new Map(
      await Promise.all(
        [...waitingMedia].map(
          async ([id, legacy]) =>
            [id, await importLegacyOutputMedia(legacy, deps.mediaStore)] as const,
        ),
      ),
    );
    waitingMedia = new Map();
    const outputs = withImportedMedia(state.outputs, imported);
    if (outputs === null) writeLasting();
    else commit(outputs);
  }

  const ensureStarted = onceInWindow(() => {
    joinChannel(deps.channel, {
      take: merge,
      current: () => state,
      load() {
        const lasting = deps.readStored(OUTPUTS_STORAGE_KEY);
        const live = deps.readStored(OUTPUTS_LIVE_STORAGE_KEY);
        loadLasting(lasting);
        loadLive(live);
        waitingMedia = findLegacyOutputMedia(lasting, isRecord(live) ? live.outputs : undefined);
        writeLasting();
      },
    });
    notify();
    if (waitingMedia.size > 0) void importWaitingMedia();
  });

  return {
    ensureStarted,
    getState: () => state,
    subscribe,
    actions,
  };
}
