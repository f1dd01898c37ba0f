// The game setup's words: the format explanations and the pass rules' choices.
import type { ParticipantType, PassScoringMode, PassTarget, QuizFormat } from "../stores/quizStore";

export const participantNoun = (type: ParticipantType): string =>
  type === "team" ? "team" : "contestant";

export function formatExplanation(format: QuizFormat, type: ParticipantType): string {
  const noun = participantNoun(type);
  switch (format) {
    case "rotation":
      return `Questions rotate evenly through the ${noun} list. Question 1 goes to the first, Question 2 to the second, and so on.`;
    case "random":
      return `Koravent chooses an unused question at random and rotates through the ${noun} list.`;
    case "pick":
      return `The host chooses any unused question number. The controller assigns the ${noun} before play.`;
    default:
      return format satisfies never;
  }
}

export const participantTypeChoices: readonly [ParticipantType, string][] = [
  ["individual", "Individuals"],
  ["team", "Teams"],
];

export const formatChoices: readonly [QuizFormat, string][] = [
  ["rotation", "Automatic rotation"],
  ["random", "Random unused question"],
  ["pick", "Pick a question"],
];

export const passScoringChoices: readonly [PassScoringMode, string][] = [
  ["off", "Do not pass it on"],
  ["full", "Pass on for full points"],
  ["half", "Pass on for half points"],
  ["percentage", "Pass on for a percentage"],
  ["fixed", "Pass on for fixed points"],
];

export const passTargetChoices: readonly [PassTarget, string][] = [
  ["select", "Operator selects"],
  ["next", "Next participant"],
];

// At most one pass fewer than there are participants, and always at least one.
export const maximumPassesLimit = (participants: number): number => Math.max(1, participants - 1);
