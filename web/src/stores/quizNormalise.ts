// Brings any quiz record within the limits of the model: stored states, states from other
// windows and every local change pass through here, so each window holds what the others accept.
import { isMediaKey } from "../lib/mediaStore";
import {
  audienceViews,
  DEFAULT_DURATION_SECONDS,
  DEFAULT_POINTS,
  DEFAULT_QUIZ_NAME,
  defaultParticipantName,
  FIRST_PARTICIPANT_ID,
  initialQuizState,
  INTRO_MEDIA_MAX_BYTES,
  introMediaTypes,
  isDefaultLikeName,
  lifelineTypes,
  participantTypes,
  passScoringModes,
  passTargets,
  QUIZ_LIMITS as LIMITS,
  quizFormats,
  quizPhases,
  type LifelineState,
  type ParticipantType,
  type QuizIntroMedia,
  type QuizParticipant,
  type QuizResult,
  type QuizSlide,
  type QuizState,
  type QuizTimer,
} from "./quizModel";

type Fields = Record<string, unknown>;

export const isRecord = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const isNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

// Trimmed and cut to the limit; the fallback for anything that is not text.
export const cutText = (value: unknown, limit: number, fallback = ""): string =>
  typeof value === "string" ? value.trim().slice(0, limit) : fallback;

// Rounded half up and clamped; the fallback for anything that is not a finite number.
export const wholeWithin = (value: unknown, min: number, max: number, fallback: number): number =>
  isNumber(value) ? clamp(Math.round(value), min, max) : fallback;

const oneOf = <T extends string>(list: readonly T[], value: unknown, fallback: T): T =>
  list.includes(value as T) ? (value as T) : fallback;

const unique = <T>(values: T[]): T[] => [...new Set(values)];

const optionCountForIndex = (options: readonly string[]) =>
  clamp(options.length, 2, LIMITS.options);

export function normaliseSlide(raw: unknown): QuizSlide | null {
  if (!isRecord(raw) || typeof raw.id !== "string") return null;
  const options = Array.isArray(raw.options)
    ? raw.options.slice(0, LIMITS.options).map((option) => cutText(option, LIMITS.optionLength))
    : [];
  const duration =
    isNumber(raw.durationSeconds) && raw.durationSeconds !== 0
      ? raw.durationSeconds
      : DEFAULT_DURATION_SECONDS;
  const correctIndex =
    Number.isInteger(raw.correctIndex) &&
    (raw.correctIndex as number) >= 0 &&
    (raw.correctIndex as number) < optionCountForIndex(options)
      ? (raw.correctIndex as number)
      : 0;
  return {
    id: raw.id.slice(0, LIMITS.slideIdLength),
    title: cutText(raw.title, LIMITS.titleLength) || "Question",
    prompt: cutText(raw.prompt, LIMITS.promptLength),
    durationSeconds: wholeWithin(
      duration,
      LIMITS.minDurationSeconds,
      LIMITS.maxDurationSeconds,
      DEFAULT_DURATION_SECONDS,
    ),
    options,
    correctIndex,
    answerConfirmed: raw.answerConfirmed !== false,
    points: wholeWithin(raw.points, 0, LIMITS.maxPoints, DEFAULT_POINTS),
  };
}

export function normaliseSlides(raw: unknown): QuizSlide[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .map(normaliseSlide)
    .filter((slide): slide is QuizSlide => slide !== null)
    .slice(0, LIMITS.slides);
}

function participantName(raw: unknown, type: ParticipantType, position: number): string {
  const name = cutText(raw, LIMITS.participantNameLength);
  return name === "" || isDefaultLikeName(name) ? defaultParticipantName(type, position) : name;
}

function normaliseParticipants(raw: Fields, type: ParticipantType): QuizParticipant[] {
  const records = (Array.isArray(raw.participants) ? raw.participants : [])
    .filter((entry): entry is Fields => isRecord(entry) && typeof entry.id === "string")
    .slice(0, LIMITS.participants);
  // An older record kept a single contestant in two fields of the quiz itself.
  if (records.length === 0)
    records.push({ id: FIRST_PARTICIPANT_ID, name: raw.contestantName, score: raw.score });
  return records.map((entry, position) => ({
    id: entry.id as string,
    name: participantName(entry.name, type, position),
    score: wholeWithin(entry.score, 0, Number.MAX_SAFE_INTEGER, 0),
    lifelinesUsed: Array.isArray(entry.lifelinesUsed)
      ? unique(entry.lifelinesUsed.filter((used) => lifelineTypes.includes(used)))
      : [],
  }));
}

function normaliseTimer(raw: unknown, fallbackSeconds: number): QuizTimer {
  const timer = isRecord(raw) ? raw : {};
  return {
    storedRemaining: isNumber(timer.storedRemaining)
      ? clamp(timer.storedRemaining, -LIMITS.timerSeconds, LIMITS.timerSeconds)
      : fallbackSeconds,
    endsAt: isNumber(timer.endsAt) ? timer.endsAt : null,
    started: timer.started === true,
  };
}

function normaliseResult(raw: unknown, slides: readonly QuizSlide[]): QuizResult | null {
  if (
    !isRecord(raw) ||
    typeof raw.id !== "string" ||
    typeof raw.slideId !== "string" ||
    typeof raw.participantId !== "string"
  )
    return null;
  const position = slides.findIndex((slide) => slide.id === raw.slideId);
  const questionNumber = wholeWithin(
    raw.questionNumber,
    1,
    Number.MAX_SAFE_INTEGER,
    position >= 0 ? position + 1 : 1,
  );
  const prompt = slides[position]?.prompt || `Question ${questionNumber}`;
  return {
    id: raw.id,
    slideId: raw.slideId,
    participantId: raw.participantId,
    participantName: cutText(raw.participantName, LIMITS.participantNameLength, "Participant"),
    questionNumber,
    correct: raw.correct === true,
    bonus: raw.bonus === true,
    pointsAwarded: wholeWithin(raw.pointsAwarded, 0, Number.MAX_SAFE_INTEGER, 0),
    createdAt: isNumber(raw.createdAt) ? raw.createdAt : 0,
    questionPrompt: cutText(raw.questionPrompt, LIMITS.promptLength, prompt),
    selectedLabel: cutText(raw.selectedLabel, LIMITS.labelLength, "—"),
    correctLabel: cutText(raw.correctLabel, LIMITS.labelLength, "—"),
    selectedText: cutText(raw.selectedText, LIMITS.optionLength, "Not recorded"),
    correctText: cutText(raw.correctText, LIMITS.optionLength, "Not recorded"),
  };
}

export function normaliseResults(raw: unknown, slides: readonly QuizSlide[]): QuizResult[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .map((entry) => normaliseResult(entry, slides))
    .filter((result): result is QuizResult => result !== null)
    .slice(-LIMITS.results);
}

export function normaliseIntroMedia(raw: unknown): QuizIntroMedia | null {
  if (!isRecord(raw)) return null;
  const type = oneOf(introMediaTypes, raw.type, "image");
  if (
    type !== raw.type ||
    !isMediaKey(raw.mediaKey) ||
    !Number.isInteger(raw.size) ||
    (raw.size as number) < 1 ||
    (raw.size as number) > INTRO_MEDIA_MAX_BYTES[type]
  )
    return null;
  return {
    type,
    mediaKey: raw.mediaKey,
    size: raw.size as number,
    fileName: cutText(raw.fileName, LIMITS.fileNameLength) || "Quiz intro",
    soundEnabled: raw.soundEnabled === true,
    loop: raw.loop !== false,
  };
}

function normaliseLifeline(
  raw: unknown,
  participants: readonly QuizParticipant[],
): LifelineState | null {
  if (
    !isRecord(raw) ||
    !lifelineTypes.includes(raw.type as never) ||
    !participants.some((participant) => participant.id === raw.participantId)
  )
    return null;
  const percentages = raw.audiencePercentages;
  return {
    participantId: raw.participantId as string,
    type: raw.type as LifelineState["type"],
    hiddenOptionIndexes: Array.isArray(raw.hiddenOptionIndexes)
      ? raw.hiddenOptionIndexes.filter(
          (index): index is number =>
            Number.isInteger(index) && index >= 0 && index < LIMITS.options,
        )
      : [],
    audiencePercentages:
      Array.isArray(percentages) && percentages.length >= 2 && percentages.length <= LIMITS.options
        ? percentages.map((value) => wholeWithin(value, 0, 100, 0))
        : null,
    helperName: cutText(raw.helperName, LIMITS.participantNameLength),
  };
}

export function normaliseQuizState(raw: unknown): QuizState {
  const source = isRecord(raw) ? raw : (initialQuizState() as unknown as Fields);
  const slides = normaliseSlides(source.slides);
  const currentIndex = wholeWithin(source.currentIndex, 0, Math.max(0, slides.length - 1), 0);
  const current = slides[currentIndex];
  const participantType = oneOf(participantTypes, source.participantType, "individual");
  const participants = normaliseParticipants(source, participantType);
  const names = (id: unknown) => participants.some((participant) => participant.id === id);
  const passScoringMode = oneOf(passScoringModes, source.passScoringMode, "half");
  const featuredParticipantId = names(source.featuredParticipantId)
    ? (source.featuredParticipantId as string)
    : null;
  const audienceView = oneOf(audienceViews, source.audienceView, "question");
  const usedSlideIds = Array.isArray(source.usedSlideIds)
    ? source.usedSlideIds
    : Array.isArray(source.scoredSlideIds)
      ? source.scoredSlideIds
      : [];
  const selected = source.selectedAnswer;
  return {
    revision: wholeWithin(source.revision, 0, Number.MAX_SAFE_INTEGER, 0),
    updatedAt: isNumber(source.updatedAt) ? source.updatedAt : 0,
    name: cutText(source.name, LIMITS.nameLength) || DEFAULT_QUIZ_NAME,
    slides,
    currentIndex,
    timer: normaliseTimer(source.timer, current?.durationSeconds ?? DEFAULT_DURATION_SECONDS),
    participantType,
    format: oneOf(quizFormats, source.format, "rotation"),
    participants,
    activeParticipantId: names(source.activeParticipantId)
      ? (source.activeParticipantId as string)
      : participants[currentIndex % participants.length]!.id,
    usedSlideIds: unique(usedSlideIds.filter((id): id is string => typeof id === "string")).slice(
      0,
      LIMITS.usedSlideIds,
    ),
    results: normaliseResults(source.results, slides),
    bonusAttempt: source.bonusAttempt === true,
    passScoringMode,
    passScoringValue: wholeWithin(
      source.passScoringValue,
      0,
      passScoringMode === "percentage" ? 100 : LIMITS.maxPoints,
      50,
    ),
    passTarget: oneOf(passTargets, source.passTarget, "select"),
    maximumPasses: wholeWithin(source.maximumPasses, 1, LIMITS.maxPasses, 1),
    audienceView:
      audienceView === "participant" && featuredParticipantId === null ? "question" : audienceView,
    featuredParticipantId,
    introMedia: normaliseIntroMedia(source.introMedia),
    selectedAnswer:
      current !== undefined &&
      Number.isInteger(selected) &&
      (selected as number) >= 0 &&
      (selected as number) < current.options.length
        ? (selected as number)
        : null,
    answerLocked: source.answerLocked === true,
    answerRevealed: source.answerRevealed === true,
    phase: oneOf(quizPhases, source.phase, "setup"),
    sessionStartedAt: isNumber(source.sessionStartedAt) ? source.sessionStartedAt : null,
    gameEnded: source.gameEnded === true,
    lifelineState: normaliseLifeline(source.lifelineState, participants),
  };
}
