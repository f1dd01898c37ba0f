// The quiz operations pages call. Each runs its rule on the present state through the store's
// update step; a failed precondition changes nothing.
import * as deck from "./quizDeck";
import type { QuizSlideFields } from "./quizDeck";
import * as game from "./quizGame";
import * as lifelines from "./quizLifelines";
import type {
  AudienceView,
  LifelineType,
  ParticipantType,
  PassScoringMode,
  PassTarget,
  QuizFormat,
  QuizIntroMedia,
  QuizSlide,
  QuizState,
} from "./quizModel";
import * as play from "./quizPlay";
import * as setup from "./quizSetup";
import type { QuizContext, QuizStep } from "./quizStep";

export interface QuizActions {
  rename(text: string): void;
  configure(type: ParticipantType, format: QuizFormat): void;
  configurePassScoring(mode: PassScoringMode, value?: number): void;
  configurePassing(target: PassTarget, maximum: number): void;
  addParticipant(): void;
  renameParticipant(id: string, text: string): void;
  removeParticipant(id: string): void;
  assignParticipant(id: string): void;
  showAudienceView(view: AudienceView): void;
  showParticipantPerformance(id: string): void;
  setIntroMedia(media: QuizIntroMedia | null): void;
  updateIntroMedia(fields: Partial<Pick<QuizIntroMedia, "soundEnabled" | "loop">>): void;
  addSlide(): void;
  updateSlide(id: string, fields: QuizSlideFields): void;
  removeSlide(id: string): void;
  replaceSlides(slides: readonly QuizSlide[], name: string): void;
  clearSlides(): void;
  select(index: number): void;
  previous(): void;
  next(): void;
  selectRandomUnused(): void;
  reopenQuestion(slideId: string): void;
  start(): void;
  pause(): void;
  reset(): void;
  selectAnswer(index: number): void;
  clearAnswer(): void;
  useLifeline(type: LifelineType, helperName?: string): void;
  setAudiencePercentages(values: readonly number[]): void;
  lockAnswer(): void;
  revealAnswer(): void;
  passQuestionTo(participantId: string): void;
  passQuestionToNext(): void;
  undoLastResult(): void;
  resetGame(): void;
  startGame(): void;
  returnToSetup(): void;
  endGame(): void;
}

export type QuizOperation = (state: QuizState, context: QuizContext) => QuizStep;

export function bindQuizActions(apply: (operation: QuizOperation) => void): QuizActions {
  return {
    rename: (text) => apply((state) => setup.rename(state, text)),
    configure: (type, format) => apply((state) => setup.configure(state, type, format)),
    configurePassScoring: (mode, value) =>
      apply((state) => setup.configurePassScoring(state, mode, value)),
    configurePassing: (target, maximum) =>
      apply((state) => setup.configurePassing(state, target, maximum)),
    addParticipant: () => apply(setup.addParticipant),
    renameParticipant: (id, text) => apply((state) => setup.renameParticipant(state, id, text)),
    removeParticipant: (id) => apply((state) => setup.removeParticipant(state, id)),
    assignParticipant: (id) => apply((state) => setup.assignParticipant(state, id)),
    showAudienceView: (view) => apply((state) => setup.showAudienceView(state, view)),
    showParticipantPerformance: (id) =>
      apply((state) => setup.showParticipantPerformance(state, id)),
    setIntroMedia: (media) => apply((state) => setup.setIntroMedia(state, media)),
    updateIntroMedia: (fields) => apply((state) => setup.updateIntroMedia(state, fields)),
    addSlide: () => apply(deck.addSlide),
    updateSlide: (id, fields) => apply((state) => deck.updateSlide(state, id, fields)),
    removeSlide: (id) => apply((state) => deck.removeSlide(state, id)),
    replaceSlides: (slides, name) => apply((state) => deck.replaceSlides(state, slides, name)),
    clearSlides: () => apply(deck.clearSlides),
    select: (index) => apply((state) => play.select(state, index)),
    previous: () => apply(play.previous),
    next: () => apply(play.next),
    selectRandomUnused: () => apply(play.selectRandomUnused),
    reopenQuestion: (slideId) => apply((state) => deck.reopenQuestion(state, slideId)),
    start: () => apply(play.start),
    pause: () => apply(play.pause),
    reset: () => apply(play.reset),
    selectAnswer: (index) => apply((state) => play.selectAnswer(state, index)),
    clearAnswer: () => apply(play.clearAnswer),
    useLifeline: (type, helperName) =>
      apply((state, context) => lifelines.useLifeline(state, context, type, helperName)),
    setAudiencePercentages: (values) =>
      apply((state) => lifelines.setAudiencePercentages(state, values)),
    lockAnswer: () => apply(play.lockAnswer),
    revealAnswer: () => apply(play.revealAnswer),
    passQuestionTo: (participantId) => apply((state) => play.passQuestionTo(state, participantId)),
    passQuestionToNext: () => apply(play.passQuestionToNext),
    undoLastResult: () => apply(play.undoLastResult),
    resetGame: () => apply(game.resetGame),
    startGame: () => apply(game.startGame),
    returnToSetup: () => apply(game.returnToSetup),
    endGame: () => apply(game.endGame),
  };
}
