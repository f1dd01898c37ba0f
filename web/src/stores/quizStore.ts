// The quiz of this window: the engine wired to the real channel, clock, randomness, account and
// activity log, and the hooks through which the quiz page and the quiz display follow it.
import { useEffect, useState, useSyncExternalStore } from "react";
import { mediaStore } from "../lib/mediaStore";
import { randomUuid } from "../lib/randomId";
import { createStateChannel } from "../lib/stateChannel";
import { logActivity } from "./activityLog";
import { subscribeAccountSession } from "./accountSession";
import { createQuizEngine } from "./quizEngine";
import { createQuizHistory } from "./quizHistory";
import { readQuizAccountPart } from "./quizKeys";
import type { QuizHistoryEntry, QuizState } from "./quizModel";

export type { QuizActions } from "./quizActions";
export type { QuizSlideFields } from "./quizDeck";
export { isReadyToStart } from "./quizGame";
export { storeIntroMediaFile, type IntroMediaOutcome } from "./quizIntroMedia";
export { ACCOUNT_SESSION_KEY } from "./accountSession";
export { quizAccountPart, quizChannelName, quizHistoryKey, quizStateKey } from "./quizKeys";
export {
  audienceViews,
  defaultParticipantName,
  initialQuizState,
  INTRO_MEDIA_MAX_BYTES,
  isDefaultLikeName,
  lifelineTypes,
  optionLabel,
  passScoringModes,
  QUIZ_LIMITS,
  quizFormats,
  type AudienceView,
  type IntroMediaType,
  type LifelineState,
  type LifelineType,
  type ParticipantType,
  type PassScoringMode,
  type PassTarget,
  type QuizFormat,
  type QuizHistoryEntry,
  type QuizIntroMedia,
  type QuizParticipant,
  type QuizPhase,
  type QuizResult,
  type QuizSlide,
  type QuizState,
  type QuizTimer,
} from "./quizModel";
export { normaliseQuizState } from "./quizNormalise";
export { rankParticipants, type RankedParticipant } from "./quizRanking";
export { quizRemainingSeconds } from "./quizTimer";

const history = createQuizHistory(readQuizAccountPart);

const engine = createQuizEngine({
  makeChannel: createStateChannel,
  accountPart: readQuizAccountPart,
  subscribeAccount: subscribeAccountSession,
  history,
  now: () => Date.now(),
  random: () => Math.random(),
  newId: randomUuid,
  log: (action, detail) => logActivity("quiz", action, detail),
  mediaStore,
});

export const quizActions = engine.actions;
export const ensureQuizStarted = (): void => engine.ensureStarted();
export const getQuizState = (): QuizState => engine.getState();
export const subscribeQuiz = (listener: () => void): (() => void) => engine.subscribe(listener);

export const quizHistory = {
  entries: (): readonly QuizHistoryEntry[] => history.entries(),
  remove: (id: string): void => history.remove(id),
  subscribe: (listener: () => void): (() => void) => history.subscribe(listener),
};

const REFRESH_MS = 250;

// Re-renders every 250 ms for the countdown. The tick also notices a sign-in made in this
// window, which fires no event, so a view never keeps showing another account's quiz.
export function useQuiz(): QuizState {
  const state = useSyncExternalStore(subscribeQuiz, getQuizState, getQuizState);
  const [, setTick] = useState(0);
  useEffect(() => {
    ensureQuizStarted();
    const refresh = setInterval(() => {
      engine.followAccount();
      setTick((tick) => tick + 1);
    }, REFRESH_MS);
    return () => clearInterval(refresh);
  }, []);
  return state;
}

export function useQuizHistory(): readonly QuizHistoryEntry[] {
  useEffect(() => ensureQuizStarted(), []);
  return useSyncExternalStore(quizHistory.subscribe, quizHistory.entries, quizHistory.entries);
}
