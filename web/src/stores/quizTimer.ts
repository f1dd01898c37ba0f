// The question countdown: a stored remaining time while stopped, an end instant while running.
import {
  currentSlide,
  DEFAULT_DURATION_SECONDS,
  type QuizState,
  type QuizTimer,
} from "./quizModel";

export function quizRemainingSeconds(timer: QuizTimer, now: number = Date.now()): number {
  return timer.endsAt === null ? timer.storedRemaining : (timer.endsAt - now) / 1000;
}

export const questionDuration = (state: QuizState): number =>
  currentSlide(state)?.durationSeconds ?? DEFAULT_DURATION_SECONDS;

// The current question's full time, waiting to be started.
export const fullTimer = (state: QuizState): QuizTimer => ({
  storedRemaining: questionDuration(state),
  endsAt: null,
  started: false,
});

// A running countdown stops where it is; a stopped one is left alone.
export const pausedTimer = (timer: QuizTimer, now: number): QuizTimer =>
  timer.endsAt === null
    ? timer
    : { storedRemaining: quizRemainingSeconds(timer, now), endsAt: null, started: timer.started };

export function runningTimer(state: QuizState, now: number): QuizTimer {
  const seconds = state.timer.started
    ? quizRemainingSeconds(state.timer, now)
    : questionDuration(state);
  return { storedRemaining: seconds, endsAt: now + seconds * 1000, started: true };
}
