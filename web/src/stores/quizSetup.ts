// Setting up a quiz: its name, format, passing rules, participants, the audience view and the
// opening screen.
import {
  audienceViews,
  defaultParticipantName,
  participantTypes,
  passScoringModes,
  QUIZ_LIMITS as LIMITS,
  quizFormats,
  type AudienceView,
  type ParticipantType,
  type PassScoringMode,
  type PassTarget,
  type QuizFormat,
  type QuizIntroMedia,
  type QuizState,
} from "./quizModel";
import { cutText, wholeWithin } from "./quizNormalise";
import { changed, type QuizContext, type QuizStep } from "./quizStep";

const hasParticipant = (state: QuizState, id: string) =>
  state.participants.some((participant) => participant.id === id);

// The participant whose turn the current question is under rotation.
const participantAtCurrentIndex = (state: QuizState, participants = state.participants) =>
  participants[state.currentIndex % participants.length]!.id;

export function rename(state: QuizState, text: string): QuizStep {
  const name = cutText(text, LIMITS.nameLength);
  return name === "" ? null : changed(state, { name });
}

export function configure(state: QuizState, type: ParticipantType, format: QuizFormat): QuizStep {
  const participantType = participantTypes.includes(type) ? type : "individual";
  const nextFormat = quizFormats.includes(format) ? format : "rotation";
  const participants =
    participantType === state.participantType
      ? state.participants
      : state.participants.map((participant, position) => ({
          ...participant,
          name: defaultParticipantName(participantType, position),
        }));
  return changed(state, {
    participantType,
    format: nextFormat,
    participants,
    activeParticipantId:
      nextFormat === "pick" ? state.activeParticipantId : participantAtCurrentIndex(state),
  });
}

export function configurePassScoring(
  state: QuizState,
  mode: PassScoringMode,
  value: number = state.passScoringValue,
): QuizStep {
  const passScoringMode = passScoringModes.includes(mode) ? mode : "off";
  const max = passScoringMode === "percentage" ? 100 : LIMITS.maxPoints;
  return changed(state, { passScoringMode, passScoringValue: wholeWithin(value, 0, max, 0) });
}

export function configurePassing(state: QuizState, target: PassTarget, maximum: number): QuizStep {
  return changed(state, {
    passTarget: target === "next" ? "next" : "select",
    maximumPasses: wholeWithin(maximum, 1, LIMITS.maxPasses, 1),
  });
}

export function addParticipant(state: QuizState, context: QuizContext): QuizStep {
  const count = state.participants.length;
  if (count >= LIMITS.participants) return null;
  return changed(state, {
    participants: [
      ...state.participants,
      {
        id: context.newId(),
        name: defaultParticipantName(state.participantType, count),
        score: 0,
        lifelinesUsed: [],
      },
    ],
  });
}

export function renameParticipant(state: QuizState, id: string, text: string): QuizStep {
  const name = cutText(text, LIMITS.participantNameLength);
  if (name === "" || !hasParticipant(state, id)) return null;
  return changed(state, {
    participants: state.participants.map((participant) =>
      participant.id === id ? { ...participant, name } : participant,
    ),
  });
}

export function removeParticipant(state: QuizState, id: string): QuizStep {
  if (state.participants.length <= 1 || !hasParticipant(state, id)) return null;
  const participants = state.participants.filter((participant) => participant.id !== id);
  return changed(state, {
    participants,
    activeParticipantId:
      state.activeParticipantId === id
        ? participantAtCurrentIndex(state, participants)
        : state.activeParticipantId,
  });
}

export function assignParticipant(state: QuizState, id: string): QuizStep {
  return hasParticipant(state, id) ? changed(state, { activeParticipantId: id }) : null;
}

export function showAudienceView(state: QuizState, view: AudienceView): QuizStep {
  if (!audienceViews.includes(view) || (view === "intro" && state.introMedia === null)) return null;
  return changed(state, { audienceView: view });
}

export function showParticipantPerformance(state: QuizState, id: string): QuizStep {
  if (!hasParticipant(state, id)) return null;
  return changed(state, { audienceView: "participant", featuredParticipantId: id });
}

export function setIntroMedia(state: QuizState, media: QuizIntroMedia | null): QuizStep {
  return changed(
    state,
    media === null ? { introMedia: null, audienceView: "question" } : { introMedia: media },
  );
}

export function updateIntroMedia(
  state: QuizState,
  fields: Partial<Pick<QuizIntroMedia, "soundEnabled" | "loop">>,
): QuizStep {
  if (state.introMedia === null) return null;
  const merged = { ...state.introMedia };
  if (fields.soundEnabled !== undefined) merged.soundEnabled = fields.soundEnabled;
  if (fields.loop !== undefined) merged.loop = fields.loop;
  return changed(state, { introMedia: merged });
}
