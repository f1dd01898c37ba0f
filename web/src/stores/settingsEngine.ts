// The operator's preferences in one window, kept alike with every other window.
import { readStoredState, type StateChannel } from "../lib/stateChannel";
import {
  committedAppSettings,
  defaultColours,
  defaultSettings,
  isNewerSettingsState,
  normaliseSettingsState,
  type AppSettings,
  type SettingsState,
} from "./appSettings";
import { joinChannel } from "./joinChannel";
import { createListeners, onceInWindow } from "./storeCore";

export const SETTINGS_CHANNEL = "koravent-settings";
export const SETTINGS_STORAGE_KEY = "koravent.settings.v1";

export interface SettingsActions {
  update(patch: Partial<AppSettings>): void;
  restoreDefaultColours(): void;
  resetAll(): void;
  addMessagePreset(text: string): void;
  updateMessagePreset(index: number, text: string): void;
  removeMessagePreset(index: number): void;
  moveMessagePreset(from: number, to: number): void;
}

export interface SettingsEngineDeps {
  channel: Pick<StateChannel, "start" | "publish" | "onState" | "onRequest">;
  now(): number;
}

export interface SettingsEngine {
  ensureStarted(): void;
  getState(): SettingsState;
  subscribe(listener: () => void): () => void;
  actions: SettingsActions;
}

export function initialSettingsState(): SettingsState {
  return { revision: 0, updatedAt: 0, settings: defaultSettings(), ready: false };
}

export function createSettingsEngine(deps: SettingsEngineDeps): SettingsEngine {
  let state = initialSettingsState();
  const { subscribe, notify } = createListeners();

  function accept(incoming: unknown) {
    const next = normaliseSettingsState(incoming);
    if (next === null || !isNewerSettingsState(next, state)) return;
    state = { ...next, ready: state.ready };
    notify();
  }

  // Checked here too, so this window holds what every other window will accept; only the
  // ProPresenter address stays as typed (see committedAppSettings).
  function commit(patch: Partial<AppSettings>) {
    state = {
      revision: state.revision + 1,
      updatedAt: deps.now(),
      settings: committedAppSettings({ ...state.settings, ...patch }),
      ready: state.ready,
    };
    deps.channel.publish(state);
    notify();
  }

  const presets = () => state.settings.messagePresets;
  const isIndex = (index: number) =>
    Number.isInteger(index) && index >= 0 && index < presets().length;

  const actions: SettingsActions = {
    update(patch) {
      commit(patch);
    },
    restoreDefaultColours() {
      commit({ colours: { ...defaultColours } });
    },
    resetAll() {
      commit(defaultSettings());
    },
    addMessagePreset(text) {
      const trimmed = text.trim();
      if (trimmed !== "") commit({ messagePresets: [...presets(), trimmed] });
    },
    updateMessagePreset(index, text) {
      const trimmed = text.trim();
      if (trimmed === "" || !isIndex(index)) return;
      commit({
        messagePresets: presets().map((preset, position) =>
          position === index ? trimmed : preset,
        ),
      });
    },
    removeMessagePreset(index) {
      if (isIndex(index))
        commit({ messagePresets: presets().filter((_, position) => position !== index) });
    },
    moveMessagePreset(from, to) {
      if (!isIndex(from) || !isIndex(to) || from === to) return;
      const list = [...presets()];
      const [moved] = list.splice(from, 1);
      list.splice(to, 0, moved!);
      commit({ messagePresets: list });
    },
  };

  const ensureStarted = onceInWindow(() => {
    joinChannel(deps.channel, {
      take: accept,
      current: () => state,
      load: () => accept(readStoredState(SETTINGS_STORAGE_KEY)),
    });
    state = { ...state, ready: true };
    notify();
  });

  return {
    ensureStarted,
    getState: () => state,
    subscribe,
    actions,
  };
}
