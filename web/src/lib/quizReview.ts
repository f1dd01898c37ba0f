// The pre-game review: the checks the quiz page shows before launch, and whether all pass.
// Launching needs more than the store's own rule: every answer key confirmed.
import { isReadyToStart, type QuizFormat, type QuizState } from "../stores/quizStore";

export interface ReviewCheck {
  label: string;
  text: string;
  ready: boolean;
}

export const formatNames: Record<QuizFormat, string> = {
  rotation: "Automatic rotation",
  random: "Random unused questions",
  pick: "Pick a question",
};

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

export function reviewChecks(quiz: QuizState): ReviewCheck[] {
  const count = quiz.slides.length;
  const people = quiz.participants.length;
  const teams = quiz.participantType === "team";
  const names = quiz.participants.map((participant) => participant.name.trim().toLowerCase());
  return [
    {
      label: "Question deck",
      text: `${count} ${plural(count, "question", "questions")} loaded`,
      ready: count > 0,
    },
    {
      label: "Question content",
      text: "Every question has 2–6 choices and an answer key",
      ready:
        count > 0 &&
        quiz.slides.every(
          (slide) =>
            slide.prompt.trim() !== "" &&
            slide.options.length >= 2 &&
            slide.options.length <= 6 &&
            slide.options.every((option) => option.trim() !== "") &&
            slide.answerConfirmed,
        ),
    },
    {
      label: teams ? "Teams" : "Contestants",
      text: `${people} ${teams ? plural(people, "team", "teams") : plural(people, "contestant", "contestants")} named`,
      ready: people > 0 && names.every((name) => name !== ""),
    },
    {
      label: "Unique names",
      text: "No duplicate leaderboard names",
      ready: new Set(names).size === names.length,
    },
    { label: "Game format", text: formatNames[quiz.format], ready: true },
  ];
}

export const canLaunch = (quiz: QuizState): boolean =>
  isReadyToStart(quiz) && reviewChecks(quiz).every((check) => check.ready);

export const totalPoints = (quiz: QuizState): number =>
  quiz.slides.reduce((sum, slide) => sum + slide.points, 0);
