// What one quiz operation gives back, and the resets several operations share. An operation
// returns null when its precondition fails; the store then changes nothing.
import {
  DEFAULT_DURATION_SECONDS,
  FIRST_PARTICIPANT_ID,
  type QuizHistoryEntry,
  type QuizState,
} from "./quizModel";

export interface QuizContext {
  now: number;
  random(): number;
  newId(): string;
}

export interface QuizActivity {
  action: string;
  detail: string;
}

export interface QuizOutcome {
  state: QuizState;
  activity?: QuizActivity;
  finishedGame?: QuizHistoryEntry;
}

export type QuizStep = QuizOutcome | null;

export const changed = (state: QuizState, patch: Partial<QuizState>): QuizOutcome => ({
  state: { ...state, ...patch },
});

export const clearedAnswer = {
  selectedAnswer: null,
  answerLocked: false,
  answerRevealed: false,
  bonusAttempt: false,
  lifelineState: null,
} satisfies Partial<QuizState>;

// Question 1 with its full time, every score, lifeline and result gone, the first participant up.
export function freshGame(state: QuizState): Partial<QuizState> {
  return {
    currentIndex: 0,
    timer: {
      storedRemaining: state.slides[0]?.durationSeconds ?? DEFAULT_DURATION_SECONDS,
      endsAt: null,
      started: false,
    },
    participants: state.participants.map((participant) => ({
      ...participant,
      score: 0,
      lifelinesUsed: [],
    })),
    activeParticipantId: state.participants[0]?.id ?? FIRST_PARTICIPANT_ID,
    usedSlideIds: [],
    results: [],
    ...clearedAnswer,
  };
}

// A position below length from the injected randomness, kept below 1 whatever it returns.
export const randomIndex = (context: QuizContext, length: number): number =>
  Math.floor(Math.min(0.999999, Math.max(0, context.random())) * length);
