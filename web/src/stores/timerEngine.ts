// The one main countdown: a snapshot changed only by the actions below, replicated to every
// window, and logged to the activity log in the operator's words.
import { openedBySameOrigin } from "../lib/displayOpener";
import { formatClock } from "../lib/formatClock";
import { readStoredState, type StateChannel } from "../lib/stateChannel";
import type { ActivityCategory } from "./activityLog";
import type { OutputWindow } from "./outputWindows";
import { isWarningThreshold } from "./timerReadout";
import {
  initialTimerSnapshot,
  newSessionId,
  takeIncomingSnapshot,
  type TimerSnapshot,
  type WarningPreference,
} from "./timerSnapshot";
import { joinChannel } from "./joinChannel";
import { createListeners, onceInWindow } from "./storeCore";

export const TIMER_CHANNEL = "koravent-live";
export const TIMER_STORAGE_KEY = "koravent.timer.v1";
const DISPLAY_FRAGMENT = "#dv=";
// A display that loads after the first publish still gets the newest state from these.
const REPUBLISH_DELAYS_MS = [600, 1500] as const;

export interface TimerActions {
  shutdown(): void;
  setDuration(seconds: number): void;
  start(seconds?: number): void;
  pause(): void;
  resume(): void;
  toggle(): void;
  reset(): void;
  end(): void;
  adjust(seconds: number): void;
  setMessage(text: string): void;
  showMessage(text: string): void;
  clearMessage(): void;
}

export type DisplayWindow = Window | OutputWindow;

export interface TimerEngineDeps {
  channel: Pick<StateChannel, "start" | "publish" | "onState" | "onRequest" | "addWindowPeer">;
  now(): number;
  random(): number;
  log(category: ActivityCategory, action: string, detail: string): void;
  schedule(task: () => void, delayMs: number): void;
  isDesktopHost(): boolean;
  openOutputWindow(
    url: string,
    monitorId: string | null | undefined,
    outputId: string,
  ): Promise<OutputWindow>;
}

export interface TimerEngine {
  ensureStarted(): void;
  getSnapshot(): TimerSnapshot;
  subscribe(listener: () => void): () => void;
  setWarningProvider(provider: () => WarningPreference): void;
  actions: TimerActions;
  openDisplay(
    path?: string,
    monitorId?: string | null,
    outputId?: string,
  ): Promise<DisplayWindow | null>;
}

// Whole seconds, rounded half up, at least 1; null for a number that is not finite.
function wholeSeconds(seconds: number): number | null {
  return Number.isFinite(seconds) ? Math.max(1, Math.floor(seconds + 0.5)) : null;
}

const hasWindow = () => typeof window !== "undefined";

export function createTimerEngine(deps: TimerEngineDeps): TimerEngine {
  let held: TimerSnapshot = { ...initialTimerSnapshot };
  // While the held state is the one from the display address, it is shown but never given to
  // another window that asks: only this window's opener vouched for it, so it must not reach
  // storage or the other windows.
  let heldFromAddress = false;
  let warningProvider: (() => WarningPreference) | undefined;
  const { subscribe, notify } = createListeners();

  function commit(changes: Partial<TimerSnapshot>) {
    const now = deps.now();
    held = {
      ...held,
      ...changes,
      revision: held.revision + 1,
      // Strictly increasing, so this window's own changes stay ordered if the clock steps back.
      updatedAt: Math.max(now, held.updatedAt + 1),
    };
    heldFromAddress = false;
    if (hasWindow()) deps.channel.publish(held);
    notify();
  }

  function merge(incoming: unknown, fromAddress = false) {
    const taken = takeIncomingSnapshot(held, incoming);
    if (taken === null) return;
    held = taken;
    heldFromAddress = fromAddress;
    notify();
  }

  // Copied at setDuration and start only, so a settings change never alters a timer already set.
  function warningFields(): Pick<TimerSnapshot, "warningMode" | "customAmberAt" | "customBlinkAt"> {
    const preference = warningProvider?.() ?? { mode: "automatic" };
    if (
      preference.mode === "custom" &&
      isWarningThreshold(preference.amberAt) &&
      isWarningThreshold(preference.blinkAt)
    ) {
      return {
        warningMode: "custom",
        customAmberAt: preference.amberAt,
        customBlinkAt: preference.blinkAt,
      };
    }
    return { warningMode: "automatic", customAmberAt: null, customBlinkAt: null };
  }

  const idleFields = (): Partial<TimerSnapshot> => ({
    storedRemaining: held.originalDuration,
    endsAt: null,
    startedAt: null,
    pausedAt: null,
    live: false,
    message: "",
    displayMode: "timer",
  });

  const log = (action: string, detail: string) => deps.log("timer", action, detail);

  const actions: TimerActions = {
    shutdown() {
      commit(idleFields());
    },
    setDuration(seconds) {
      const duration = wholeSeconds(seconds) ?? held.originalDuration;
      commit({
        originalDuration: duration,
        storedRemaining: duration,
        endsAt: null,
        startedAt: null,
        pausedAt: null,
        live: false,
        displayMode: "timer",
        ...warningFields(),
      });
    },
    start(seconds) {
      const duration =
        (seconds === undefined ? null : wholeSeconds(seconds)) ?? held.originalDuration;
      const now = deps.now();
      commit({
        sessionId: newSessionId(now, deps.random),
        originalDuration: duration,
        storedRemaining: duration,
        endsAt: now + duration * 1000,
        startedAt: now,
        pausedAt: null,
        live: true,
        displayMode: "timer",
        ...warningFields(),
      });
      log("Timer started", `${formatClock(duration)} countdown started.`);
    },
    pause() {
      if (held.endsAt === null) return;
      const now = deps.now();
      const remaining = (held.endsAt - now) / 1000;
      commit({ storedRemaining: remaining, endsAt: null, pausedAt: now });
      log("Timer paused", `Paused with ${formatClock(remaining)} remaining.`);
    },
    resume() {
      if (held.endsAt !== null || !held.live) return;
      const remaining = held.storedRemaining;
      commit({ endsAt: deps.now() + remaining * 1000, pausedAt: null });
      log("Timer resumed", `Resumed with ${formatClock(remaining)} remaining.`);
    },
    toggle() {
      if (held.endsAt === null) actions.resume();
      else actions.pause();
    },
    reset() {
      const duration = held.originalDuration;
      commit(idleFields());
      log("Timer reset", `Returned to ${formatClock(duration)}.`);
    },
    end() {
      commit(idleFields());
      log("Timer ended", "The active timer was ended.");
    },
    adjust(seconds) {
      if (!Number.isFinite(seconds)) return;
      if (held.endsAt !== null) commit({ endsAt: held.endsAt + seconds * 1000 });
      else commit({ storedRemaining: held.storedRemaining + seconds });
      log(
        "Time adjusted",
        `${formatClock(Math.abs(seconds))} ${seconds >= 0 ? "added" : "removed"}.`,
      );
    },
    setMessage(text) {
      commit({ message: text, displayMode: "timer" });
    },
    showMessage(text) {
      commit({ message: text, displayMode: "message" });
    },
    clearMessage() {
      commit({ message: "", displayMode: "timer" });
    },
  };

  // Only a display this program opened carries its state in the address: an output window of
  // the desktop host, or a browser window opened by a page of this origin. Any other page can
  // open "/display" with an address of its choosing.
  function mergeDisplayFragment() {
    const hash = window.location.hash;
    if (!hash.startsWith(DISPLAY_FRAGMENT)) return;
    if (!deps.isDesktopHost() && !openedBySameOrigin(window)) return;
    try {
      merge(JSON.parse(decodeURIComponent(hash.slice(DISPLAY_FRAGMENT.length))), true);
    } catch {
      // A damaged address: the stored or replicated state stands.
    }
  }

  const ensureStarted = onceInWindow(() => {
    joinChannel(deps.channel, {
      take: (incoming) => merge(incoming),
      current: () => (heldFromAddress ? null : held),
      load() {
        mergeDisplayFragment();
        merge(readStoredState(TIMER_STORAGE_KEY));
      },
    });
    notify();
  });

  function republishLater() {
    for (const delay of REPUBLISH_DELAYS_MS) deps.schedule(() => deps.channel.publish(held), delay);
  }

  async function openDisplay(
    path = "/display",
    monitorId?: string | null,
    outputId = "stage-display",
  ): Promise<DisplayWindow | null> {
    if (!hasWindow()) return null;
    ensureStarted();
    const url = `${path}${DISPLAY_FRAGMENT}${encodeURIComponent(JSON.stringify(held))}`;
    if (deps.isDesktopHost()) {
      const opened = await deps.openOutputWindow(url, monitorId, outputId);
      republishLater();
      return opened;
    }
    // Opened before any await, so the browser still counts it as the operator's click.
    const opened = window.open(url, "koravent-display", "noopener=no");
    if (opened === null) return null;
    deps.channel.addWindowPeer(opened);
    republishLater();
    return opened;
  }

  return {
    ensureStarted,
    getSnapshot: () => held,
    subscribe,
    setWarningProvider(provider) {
      warningProvider = provider;
    },
    actions,
    openDisplay,
  };
}
