// The quiz of one window: the present state, the update step every operation goes through, the
// replicated channel of the signed-in account, and the move to another account's quiz when the
// stored account changes.
import type { MediaStore } from "../lib/mediaStore";
import { readStoredState, type StateChannel } from "../lib/stateChannel";
import { ACCOUNT_CHANGED_EVENT } from "./accountSession";
import { bindQuizActions, type QuizActions, type QuizOperation } from "./quizActions";
import type { QuizHistory } from "./quizHistory";
import { importStoredIntroMedia } from "./quizIntroMedia";
import { quizChannelName, quizStateKey } from "./quizKeys";
import { initialQuizState, type QuizState } from "./quizModel";
import { isRecord, normaliseQuizState } from "./quizNormalise";
import { setIntroMedia } from "./quizSetup";
import { createListeners } from "./storeCore";

export type QuizChannel = Pick<
  StateChannel,
  "start" | "stop" | "publish" | "onState" | "onRequest"
>;

export interface QuizEngineDeps {
  makeChannel(channelName: string, storageKey: string): QuizChannel;
  accountPart(): string;
  // Tells of every change of the stored account: writes and clears in this window, and other
  // windows' changes of its key.
  subscribeAccount(listener: () => void): () => void;
  history: QuizHistory;
  now(): number;
  random(): number;
  newId(): string;
  log(action: string, detail: string): void;
  // Where an opening screen stored in the earlier data-URL form is moved when its quiz loads.
  mediaStore: Pick<MediaStore, "put">;
}

export interface QuizEngine {
  ensureStarted(): void;
  // Moves to the quiz of the stored account when it is no longer the one held.
  followAccount(): void;
  getState(): QuizState;
  subscribe(listener: () => void): () => void;
  actions: QuizActions;
}

// Equal apart from the change counters: such a step changed nothing.
const sameQuiz = (a: QuizState, b: QuizState) =>
  JSON.stringify({ ...a, revision: 0, updatedAt: 0 }) ===
  JSON.stringify({ ...b, revision: 0, updatedAt: 0 });

export function createQuizEngine(deps: QuizEngineDeps): QuizEngine {
  let state = normaliseQuizState(initialQuizState());
  let part: string | undefined;
  let channel: QuizChannel | undefined;
  let started = false;
  const { subscribe, notify } = createListeners();

  // Another window's state wins unless it is older; equal times are taken.
  function accept(incoming: unknown): boolean {
    if (!isRecord(incoming)) return false;
    const next = normaliseQuizState(incoming);
    if (next.updatedAt < state.updatedAt) return false;
    if (sameQuiz(next, state) && next.revision === state.revision) return false;
    state = next;
    return true;
  }

  function connect(accountPart: string) {
    channel?.stop();
    part = accountPart;
    state = normaliseQuizState(initialQuizState());
    const next = deps.makeChannel(quizChannelName(accountPart), quizStateKey(accountPart));
    channel = next;
    next.onState((incoming) => {
      if (accept(incoming)) notify();
    });
    next.onRequest(() => state);
    const stored = readStoredState(quizStateKey(accountPart));
    accept(stored);
    next.start();
    importIntroMedia(accountPart, stored);
  }

  // The imported record becomes a change of this account's quiz, unless the operator chose an
  // opening screen in the meantime; media that cannot be imported stays dropped.
  function importIntroMedia(accountPart: string, stored: unknown) {
    void importStoredIntroMedia(stored, deps.mediaStore)?.then((media) => {
      if (media === null) return;
      followAccount();
      if (part !== accountPart) return;
      apply((current) => (current.introMedia === null ? setIntroMedia(current, media) : null));
    });
  }

  function followAccount() {
    if (!started) return;
    const current = deps.accountPart();
    if (current === part) return;
    connect(current);
    deps.history.refresh();
    notify();
  }

  function ensureStarted() {
    if (started || typeof window === "undefined") return;
    started = true;
    connect(deps.accountPart());
    deps.subscribeAccount(followAccount);
    window.addEventListener(ACCOUNT_CHANGED_EVENT, followAccount);
    notify();
  }

  function apply(operation: QuizOperation) {
    ensureStarted();
    // A sign-in in this window fires no event: check before acting, so the step below acts on
    // (and a finished game goes into the history of) the account that is signed in now.
    followAccount();
    const now = deps.now();
    const outcome = operation(state, { now, random: deps.random, newId: deps.newId });
    if (outcome === null) return;
    const next = normaliseQuizState({
      ...outcome.state,
      revision: state.revision + 1,
      updatedAt: now,
    });
    if (sameQuiz(next, state)) return;
    if (outcome.finishedGame !== undefined && part !== undefined)
      deps.history.add(outcome.finishedGame, part);
    state = next;
    channel?.publish(state);
    notify();
    if (outcome.activity !== undefined) deps.log(outcome.activity.action, outcome.activity.detail);
  }

  return {
    ensureStarted,
    followAccount,
    getState: () => state,
    subscribe,
    actions: bindQuizActions(apply),
  };
}
