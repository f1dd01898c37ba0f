// The quiz as one replicated record: its types, limits, initial values and default names.

export const participantTypes = ["individual", "team"] as const;
export type ParticipantType = (typeof participantTypes)[number];

export const quizFormats = ["rotation", "pick", "random"] as const;
export type QuizFormat = (typeof quizFormats)[number];

export const passScoringModes = ["off", "full", "half", "percentage", "fixed"] as const;
export type PassScoringMode = (typeof passScoringModes)[number];

export const passTargets = ["select", "next"] as const;
export type PassTarget = (typeof passTargets)[number];

export const audienceViews = ["question", "leaderboard", "participant", "intro"] as const;
export type AudienceView = (typeof audienceViews)[number];

export const quizPhases = ["setup", "live"] as const;
export type QuizPhase = (typeof quizPhases)[number];

export const lifelineTypes = ["fifty-fifty", "ask-audience", "nominate-helper"] as const;
export type LifelineType = (typeof lifelineTypes)[number];

export const introMediaTypes = ["image", "video"] as const;
export type IntroMediaType = (typeof introMediaTypes)[number];

export const QUIZ_LIMITS = {
  nameLength: 80,
  slides: 100,
  slideIdLength: 80,
  titleLength: 80,
  promptLength: 500,
  options: 6,
  optionLength: 180,
  minDurationSeconds: 5,
  maxDurationSeconds: 3600,
  maxPoints: 1_000_000,
  participants: 12,
  participantNameLength: 60,
  usedSlideIds: 100,
  results: 500,
  labelLength: 4,
  timerSeconds: 3600,
  maxPasses: 11,
  fileNameLength: 120,
  history: 50,
} as const;

// Intro media bytes live in the media store; the largest file the opening screen accepts.
export const INTRO_MEDIA_MAX_BYTES: Record<IntroMediaType, number> = {
  image: 1_500_000,
  video: 3_000_000,
};

export const DEFAULT_QUIZ_NAME = "Sunday Quiz";
export const DEFAULT_DURATION_SECONDS = 30;
export const DEFAULT_POINTS = 100;
export const FIRST_PARTICIPANT_ID = "participant-1";

export interface QuizSlide {
  id: string;
  title: string;
  prompt: string;
  durationSeconds: number;
  options: string[];
  correctIndex: number;
  answerConfirmed: boolean;
  points: number;
}

export interface QuizParticipant {
  id: string;
  name: string;
  score: number;
  lifelinesUsed: LifelineType[];
}

export interface QuizTimer {
  storedRemaining: number;
  endsAt: number | null;
  started: boolean;
}

export interface QuizResult {
  id: string;
  slideId: string;
  participantId: string;
  participantName: string;
  questionNumber: number;
  correct: boolean;
  bonus: boolean;
  pointsAwarded: number;
  createdAt: number;
  questionPrompt: string;
  selectedLabel: string;
  correctLabel: string;
  selectedText: string;
  correctText: string;
}

// The opening screen. Its bytes are kept on this device under `mediaKey` (see lib/mediaStore);
// the replicated record carries only what every window needs to find and describe them.
export interface QuizIntroMedia {
  type: IntroMediaType;
  mediaKey: string;
  size: number;
  fileName: string;
  soundEnabled: boolean;
  loop: boolean;
}

export interface LifelineState {
  participantId: string;
  type: LifelineType;
  hiddenOptionIndexes: number[];
  audiencePercentages: number[] | null;
  helperName: string;
}

export interface QuizState {
  revision: number;
  updatedAt: number;
  name: string;
  slides: QuizSlide[];
  currentIndex: number;
  timer: QuizTimer;
  participantType: ParticipantType;
  format: QuizFormat;
  participants: QuizParticipant[];
  activeParticipantId: string;
  usedSlideIds: string[];
  results: QuizResult[];
  bonusAttempt: boolean;
  passScoringMode: PassScoringMode;
  passScoringValue: number;
  passTarget: PassTarget;
  maximumPasses: number;
  audienceView: AudienceView;
  featuredParticipantId: string | null;
  introMedia: QuizIntroMedia | null;
  selectedAnswer: number | null;
  answerLocked: boolean;
  answerRevealed: boolean;
  phase: QuizPhase;
  sessionStartedAt: number | null;
  gameEnded: boolean;
  lifelineState: LifelineState | null;
}

export interface QuizHistoryEntry {
  id: string;
  name: string;
  participantType: ParticipantType;
  startedAt: number;
  endedAt: number;
  participants: QuizParticipant[];
  results: QuizResult[];
}

// The raw initial record; normalisation gives the first participant its default name.
export function initialQuizState(): QuizState {
  return {
    revision: 0,
    updatedAt: 0,
    name: DEFAULT_QUIZ_NAME,
    slides: [],
    currentIndex: 0,
    timer: { storedRemaining: DEFAULT_DURATION_SECONDS, endsAt: null, started: false },
    participantType: "individual",
    format: "rotation",
    participants: [
      { id: FIRST_PARTICIPANT_ID, name: "Participant 1", score: 0, lifelinesUsed: [] },
    ],
    activeParticipantId: FIRST_PARTICIPANT_ID,
    usedSlideIds: [],
    results: [],
    bonusAttempt: false,
    passScoringMode: "half",
    passScoringValue: 50,
    passTarget: "select",
    maximumPasses: 1,
    audienceView: "question",
    featuredParticipantId: null,
    introMedia: null,
    selectedAnswer: null,
    answerLocked: false,
    answerRevealed: false,
    phase: "setup",
    sessionStartedAt: null,
    gameEnded: false,
    lifelineState: null,
  };
}

const TEAM_LETTERS = "ABCDEFGHIJKL";

export function defaultParticipantName(type: ParticipantType, position: number): string {
  return type === "team"
    ? `Team ${TEAM_LETTERS[position] ?? position + 1}`
    : `Contestant ${position + 1}`;
}

// Names that only say what the participant is ("Participant 1", "TEAM c") follow positions.
const DEFAULT_LIKE_NAME = /^(contestant|participant|team)( +(\d+|[a-l]))?$/i;

export function isDefaultLikeName(name: string): boolean {
  return DEFAULT_LIKE_NAME.test(name.trim());
}

export function optionLabel(index: number): string {
  return "ABCDEF"[index] ?? "—";
}

export const currentSlide = (state: QuizState): QuizSlide | undefined =>
  state.slides[state.currentIndex];

export const activeParticipant = (state: QuizState): QuizParticipant | undefined =>
  state.participants.find((participant) => participant.id === state.activeParticipantId);
