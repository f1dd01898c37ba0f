// The live control's words and offers: the banner over a running game, the question line, the
// answer status, the verdict after the reveal and whether a missed question may be passed.
import {
  currentSlide,
  optionLabel,
  type QuizParticipant,
  type QuizState,
} from "../stores/quizModel";
import { activeName } from "./quizStage";

export interface LiveBanner {
  title: string;
  text: string;
}

export function liveBanner(quiz: QuizState): LiveBanner {
  if (quiz.gameEnded)
    return {
      title: "Quiz complete",
      text: "The final leaderboard is on stage and the results are preserved below.",
    };
  return {
    title: "Quiz is live",
    text:
      quiz.audienceView === "intro" && quiz.introMedia !== null
        ? "The opening screen is on stage. Question 1 and its timer are waiting."
        : "Question 1 is ready; its timer has not started.",
  };
}

export const questionLine = (quiz: QuizState): string =>
  `${quiz.bonusAttempt ? "Passed Question" : "Question"} ${quiz.currentIndex + 1} of ${quiz.slides.length} · Playing for ${activeName(quiz)}`;

export function answerStatus(quiz: QuizState): string {
  if (quiz.answerLocked) return "Final answer locked · Ready to reveal";
  if (quiz.selectedAnswer === null) return "Select the contestant’s answer";
  return `${optionLabel(quiz.selectedAnswer)} selected · Ask: “Is that your final answer?”`;
}

export const revealedCorrect = (quiz: QuizState): boolean =>
  quiz.answerRevealed && quiz.selectedAnswer === currentSlide(quiz)?.correctIndex;

export function verdict(quiz: QuizState): string {
  if (revealedCorrect(quiz)) {
    const points = quiz.results.at(-1)?.pointsAwarded ?? 0;
    return `Correct · +${points} points for ${activeName(quiz)}`;
  }
  return `Incorrect · Correct answer: ${optionLabel(currentSlide(quiz)?.correctIndex ?? 0)}`;
}

// The participants a missed question can still go to: nobody who already answered it.
export function passCandidates(quiz: QuizState): QuizParticipant[] {
  const slide = currentSlide(quiz);
  if (slide === undefined) return [];
  const answered = new Set(
    quiz.results.filter((result) => result.slideId === slide.id).map((r) => r.participantId),
  );
  return quiz.participants.filter(
    (participant) => participant.id !== quiz.activeParticipantId && !answered.has(participant.id),
  );
}

// Offered only after an incorrect answer, while passes remain and someone can take it.
export function passOffered(quiz: QuizState): boolean {
  const slide = currentSlide(quiz);
  if (slide === undefined || !quiz.answerRevealed || revealedCorrect(quiz) || quiz.gameEnded)
    return false;
  const passes = quiz.results.filter((result) => result.slideId === slide.id && result.bonus);
  return (
    quiz.participants.length >= 2 &&
    quiz.passScoringMode !== "off" &&
    passes.length < quiz.maximumPasses &&
    passCandidates(quiz).length > 0
  );
}
