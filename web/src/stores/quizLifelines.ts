// Lifelines: each participant may use 50/50, Ask the audience and Nominate a helper once a game.
import {
  activeParticipant,
  currentSlide,
  lifelineTypes,
  QUIZ_LIMITS as LIMITS,
  type LifelineState,
  type LifelineType,
  type QuizSlide,
  type QuizState,
} from "./quizModel";
import { cutText, wholeWithin } from "./quizNormalise";
import { changed, randomIndex, type QuizContext, type QuizStep } from "./quizStep";

const lifelineNames: Record<LifelineType, string> = {
  "fifty-fifty": "50/50",
  "ask-audience": "Ask the audience",
  "nominate-helper": "Nominate a helper",
};

// Every wrong option but one, chosen by a Fisher–Yates shuffle from the last position down.
function fiftyFiftyHidden(slide: QuizSlide, context: QuizContext): number[] {
  const count = Math.min(LIMITS.options, Math.max(2, slide.options.length));
  const wrong = Array.from({ length: count }, (_, index) => index).filter(
    (index) => index !== slide.correctIndex,
  );
  for (let position = wrong.length - 1; position > 0; position -= 1) {
    const other = randomIndex(context, position + 1);
    [wrong[position], wrong[other]] = [wrong[other]!, wrong[position]!];
  }
  return wrong.slice(0, count - 2);
}

export function useLifeline(
  state: QuizState,
  context: QuizContext,
  type: LifelineType,
  helperName = "",
): QuizStep {
  const participant = activeParticipant(state);
  const slide = currentSlide(state);
  if (
    participant === undefined ||
    slide === undefined ||
    !lifelineTypes.includes(type) ||
    state.gameEnded ||
    state.answerRevealed ||
    participant.lifelinesUsed.includes(type)
  )
    return null;
  const lifelineState: LifelineState = {
    participantId: participant.id,
    type,
    hiddenOptionIndexes: type === "fifty-fifty" ? fiftyFiftyHidden(slide, context) : [],
    audiencePercentages: type === "ask-audience" ? slide.options.map(() => 0) : null,
    helperName: type === "nominate-helper" ? cutText(helperName, LIMITS.participantNameLength) : "",
  };
  return {
    ...changed(state, {
      participants: state.participants.map((entry) =>
        entry.id === participant.id
          ? { ...entry, lifelinesUsed: [...entry.lifelinesUsed, type] }
          : entry,
      ),
      lifelineState,
    }),
    activity: {
      action: "Quiz lifeline used",
      detail: `${participant.name} used ${lifelineNames[type]}.`,
    },
  };
}

// The real audience result, one whole percentage per option, adding up to exactly 100.
export function setAudiencePercentages(state: QuizState, values: readonly number[]): QuizStep {
  const slide = currentSlide(state);
  const lifeline = state.lifelineState;
  if (slide === undefined || lifeline?.type !== "ask-audience") return null;
  if (!Array.isArray(values) || values.length !== slide.options.length) return null;
  const percentages = values.map((value) => wholeWithin(value, 0, 100, 0));
  if (percentages.reduce((sum, value) => sum + value, 0) !== 100) return null;
  return changed(state, { lifelineState: { ...lifeline, audiencePercentages: percentages } });
}
