// How the desktop describes its live state to the phones of a room, and how that description is
// cut to fit one frame: the room server ends a connection whose frame passes 32,768 bytes.
import type { LiveSession } from "../stores/liveSessionModel";
import { optionLabel, type QuizState } from "../stores/quizModel";
import type { TimerSnapshot } from "../stores/timerSnapshot";
import { ofRoom } from "./roomRecords";
import type {
  AnswerStatus,
  OperationalMessage,
  RoomSnapshot,
  SnapshotProgramme,
  SnapshotQuiz,
  SnapshotTimer,
  TimingRequest,
} from "./protocol";

export const MAX_FRAME_BYTES = 32_768;

// The bridge names what it times after the product; the collaboration page after the programme.
export type SnapshotSender = "bridge" | "page";

export interface SnapshotSources {
  sessionId: string;
  now: number;
  timer: TimerSnapshot;
  session: LiveSession | null;
  quiz: QuizState;
  pendingRequests: readonly TimingRequest[];
  recentMessages: readonly OperationalMessage[];
}

function titleFallback(sender: SnapshotSender): string {
  return sender === "bridge" ? "Koravent timer" : "Quick Timer";
}

function roomName(sender: SnapshotSender, session: LiveSession | null): string {
  return sender === "bridge" ? "Koravent timer" : (session?.programmeName ?? "Quick Timer");
}

function snapshotTimer(sender: SnapshotSender, sources: SnapshotSources): SnapshotTimer {
  const { timer, session, now } = sources;
  const currentItemId = session?.currentItemId ?? null;
  const currentTitle = session?.items.find((item) => item.id === currentItemId)?.title;
  return {
    programmeId: session?.programmeId ?? null,
    programmeItemId: currentItemId,
    programmeItemTitle: currentTitle ?? titleFallback(sender),
    hostNowMs: now,
    startedAtMs: timer.startedAt,
    pausedAtMs: timer.pausedAt,
    endsAtMs: timer.endsAt,
    durationMs: timer.originalDuration * 1000,
    remainingMs: timer.endsAt === null ? timer.storedRemaining * 1000 : timer.endsAt - now,
    adjustmentMs: 0,
    running: timer.endsAt !== null,
    projectedFinishMs: timer.endsAt,
    revision: timer.revision,
  };
}

function snapshotProgramme(session: LiveSession): SnapshotProgramme {
  return {
    id: session.programmeId,
    name: session.programmeName,
    currentItemId: session.currentItemId,
    items: session.items.map((item) => ({
      id: item.id,
      title: item.title,
      durationSeconds: item.adjustedDuration,
      status: item.status,
    })),
  };
}

const LETTERED_OPTIONS = 6;

function answerStatus(quiz: QuizState, correctIndex: number | undefined): AnswerStatus {
  if (quiz.answerRevealed) {
    return quiz.selectedAnswer === correctIndex ? "revealed-correct" : "revealed-incorrect";
  }
  if (quiz.answerLocked) return "locked";
  return quiz.selectedAnswer === null ? "waiting" : "selected";
}

function snapshotQuiz(quiz: QuizState): SnapshotQuiz {
  const slide = quiz.slides[quiz.currentIndex];
  const { selectedAnswer } = quiz;
  const used = new Set(quiz.usedSlideIds);
  const numbers = quiz.slides.map((question, index) => ({ used: used.has(question.id), index }));
  return {
    name: quiz.name,
    phase: quiz.phase,
    currentQuestionNumber: quiz.currentIndex + 1,
    totalQuestions: quiz.slides.length,
    prompt: slide?.prompt || slide?.title || "Waiting for a question",
    options: slide?.options ?? [],
    activeParticipantName:
      quiz.participants.find((participant) => participant.id === quiz.activeParticipantId)?.name ??
      "Participant",
    selectedAnswerLabel:
      selectedAnswer !== null &&
      Number.isInteger(selectedAnswer) &&
      selectedAnswer >= 0 &&
      selectedAnswer < LETTERED_OPTIONS
        ? optionLabel(selectedAnswer)
        : null,
    answerStatus: answerStatus(quiz, slide?.correctIndex),
    leaderboard: quiz.participants.map(({ name, score }) => ({ name, score })),
    usedQuestionNumbers: numbers.filter((entry) => entry.used).map((entry) => entry.index + 1),
    availableQuestionNumbers: numbers
      .filter((entry) => !entry.used)
      .map((entry) => entry.index + 1),
  };
}

export function buildRoomSnapshot(sender: SnapshotSender, sources: SnapshotSources): RoomSnapshot {
  const { session, quiz } = sources;
  return {
    sessionId: sources.sessionId,
    roomName: roomName(sender, session),
    hostNowMs: sources.now,
    revision: sources.timer.revision,
    timer: snapshotTimer(sender, sources),
    ...(session === null ? {} : { programme: snapshotProgramme(session) }),
    ...(quiz.slides.length === 0 ? {} : { quiz: snapshotQuiz(quiz) }),
    devices: [],
    // Only the room's own: nothing of an earlier room reaches this one's phones.
    pendingRequests: ofRoom(sources.pendingRequests, sources.sessionId),
    recentMessages: ofRoom(sources.recentMessages, sources.sessionId),
  };
}

// What moves a new snapshot: the timer's revision, the live session's and the quiz's update
// times (0 without a live session). Other notifications of those stores change nothing phones see.
export interface SnapshotMark {
  timerRevision: number;
  sessionUpdatedAt: number;
  quizUpdatedAt: number;
}

export const unseenSnapshotMark: SnapshotMark = {
  timerRevision: -1,
  sessionUpdatedAt: -1,
  quizUpdatedAt: -1,
};

export const snapshotMark = (
  timer: TimerSnapshot,
  session: LiveSession | null,
  quiz: QuizState,
): SnapshotMark => ({
  timerRevision: timer.revision,
  sessionUpdatedAt: session?.updatedAt ?? 0,
  quizUpdatedAt: quiz.updatedAt,
});

export const sameSnapshotMark = (a: SnapshotMark, b: SnapshotMark) =>
  a.timerRevision === b.timerRevision &&
  a.sessionUpdatedAt === b.sessionUpdatedAt &&
  a.quizUpdatedAt === b.quizUpdatedAt;

const utf8Bytes = (text: string) => new TextEncoder().encode(text).length;

// The largest count in [0, most] for which `fits` holds, given that it holds for 0 or not at all.
function largestFitting(most: number, fits: (count: number) => boolean): number {
  let low = 0;
  let high = most;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    if (fits(middle)) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The frame text of a snapshot that fits the room's limit: older team messages go first, then
// the programme keeps its current item and as many of the following ones as fit.
export function fitSnapshotFrame(
  snapshot: RoomSnapshot,
  frameOf: (snapshot: RoomSnapshot) => string,
): string {
  const fits = (candidate: RoomSnapshot) => utf8Bytes(frameOf(candidate)) <= MAX_FRAME_BYTES;
  if (fits(snapshot)) return frameOf(snapshot);

  const messages = snapshot.recentMessages;
  const withMessages = (count: number): RoomSnapshot => ({
    ...snapshot,
    recentMessages: messages.slice(messages.length - count),
  });
  const keptMessages = largestFitting(messages.length - 1, (count) => fits(withMessages(count)));
  const programme = snapshot.programme;
  if (keptMessages > 0 || programme === undefined || fits(withMessages(0))) {
    return frameOf(withMessages(keptMessages));
  }

  const currentIndex = programme.items.findIndex((item) => item.id === programme.currentItemId);
  const ahead = programme.items.slice(Math.max(currentIndex, 0));
  const withItems = (count: number): RoomSnapshot => ({
    ...withMessages(0),
    programme: { ...programme, items: ahead.slice(0, count) },
  });
  return frameOf(withItems(largestFitting(ahead.length, (count) => fits(withItems(count)))));
}
