import { describe, expect, it } from "vitest";
import { ROOM_SESSION, PHONE_DEVICE } from "../test/fakeSocket";
import { liveSession, sessionItem } from "../test/liveSession";
import { teamMessage } from "../test/roomRequests";
import { initialQuizState, type QuizState } from "../stores/quizModel";
import { initialTimerSnapshot } from "../stores/timerSnapshot";
import { buildEnvelope, type RoomSnapshot } from "./protocol";
import {
  buildRoomSnapshot,
  fitSnapshotFrame,
  MAX_FRAME_BYTES,
  type SnapshotSources,
} from "./roomSnapshot";

const NOW = 1_760_000_000_000;

function sources(overrides: Partial<SnapshotSources> = {}): SnapshotSources {
  return {
    sessionId: ROOM_SESSION,
    now: NOW,
    timer: { ...initialTimerSnapshot, revision: 4, endsAt: NOW + 90_000, startedAt: NOW - 1_000 },
    session: null,
    quiz: initialQuizState(),
    pendingRequests: [],
    recentMessages: [],
    ...overrides,
  };
}

function quizWithSixOptions(): QuizState {
  const quiz = initialQuizState();
  const slide = {
    id: "q-1",
    title: "",
    prompt: "",
    durationSeconds: 30,
    options: ["a", "b", "c", "d", "e", "f"],
    correctIndex: 0,
    answerConfirmed: true,
    points: 100,
  };
  return { ...quiz, slides: [slide], currentIndex: 0, selectedAnswer: 5 };
}

describe("snapshot contents", () => {
  it("labels the sixth of six options F and shows the question as selected", () => {
    const snapshot = buildRoomSnapshot("bridge", sources({ quiz: quizWithSixOptions() }));
    expect(snapshot.quiz).toMatchObject({
      selectedAnswerLabel: "F",
      answerStatus: "selected",
      prompt: "Waiting for a question",
      currentQuestionNumber: 1,
      totalQuestions: 1,
      availableQuestionNumbers: [1],
    });
  });

  it("has no quiz key without questions and no programme key without a session", () => {
    const snapshot = buildRoomSnapshot(
      "bridge",
      sources({ quiz: { ...initialQuizState(), slides: [] } }),
    );
    expect(Object.keys(snapshot)).toEqual([
      "sessionId",
      "roomName",
      "hostNowMs",
      "revision",
      "timer",
      "devices",
      "pendingRequests",
      "recentMessages",
    ]);
    expect(snapshot.timer).toMatchObject({
      programmeItemTitle: "Koravent timer",
      remainingMs: 90_000,
      running: true,
      projectedFinishMs: NOW + 90_000,
    });
  });

  it.each([
    ["bridge", "Koravent timer"],
    ["page", "Sunday Service"],
  ] as const)("from the %s names the room %s and shows the current item", (sender, roomName) => {
    const session = liveSession([sessionItem("a", { status: "current" }), sessionItem("b")]);
    const snapshot = buildRoomSnapshot(sender, sources({ session }));
    expect(snapshot.roomName).toBe(roomName);
    expect(snapshot.timer.programmeItemTitle).toBe("a");
    expect(snapshot.programme?.items.map((item) => item.id)).toEqual(["a", "b"]);
  });
});

describe("fitting one frame", () => {
  const frameOf = (snapshot: RoomSnapshot) =>
    JSON.stringify(buildEnvelope(ROOM_SESSION, PHONE_DEVICE, { type: "snapshot", snapshot }));

  it("drops the messages, then keeps the current item and as many after it as fit", () => {
    const items = Array.from({ length: 400 }, (_, index) =>
      sessionItem(`item-${index}`, {
        title: "x".repeat(200),
        status: index < 150 ? "completed" : index === 150 ? "current" : "upcoming",
      }),
    );
    const recentMessages = Array.from({ length: 20 }, (_, index) =>
      teamMessage(`m-${index}`, { text: "한".repeat(280) }),
    );
    const snapshot = buildRoomSnapshot(
      "bridge",
      sources({ session: liveSession(items), recentMessages }),
    );

    const frame = fitSnapshotFrame(snapshot, frameOf);
    expect(new TextEncoder().encode(frame).length).toBeLessThanOrEqual(MAX_FRAME_BYTES);
    const fitted = JSON.parse(frame).payload.snapshot as RoomSnapshot;
    expect(fitted.recentMessages).toEqual([]);
    const kept = fitted.programme?.items.map((item) => item.id) ?? [];
    expect(kept.slice(0, 2)).toEqual(["item-150", "item-151"]);
    expect(kept.length).toBeGreaterThan(2);
  });

  it("drops the oldest messages first when that is enough", () => {
    const recentMessages = Array.from({ length: 20 }, (_, index) =>
      teamMessage(`m-${index}`, { text: "한".repeat(280) }),
    );
    const frame = fitSnapshotFrame(
      buildRoomSnapshot("bridge", sources({ recentMessages })),
      frameOf,
    );
    expect(new TextEncoder().encode(frame).length).toBeLessThanOrEqual(MAX_FRAME_BYTES);
    const kept = (JSON.parse(frame).payload.snapshot as RoomSnapshot).recentMessages;
    expect(kept.length).toBeGreaterThan(0);
    expect(kept.at(-1)?.id).toBe("m-19");
  });

  it("leaves a frame that fits as it is", () => {
    const snapshot = buildRoomSnapshot("bridge", sources({ recentMessages: [teamMessage("m-1")] }));
    const fitted = JSON.parse(fitSnapshotFrame(snapshot, frameOf)).payload.snapshot;
    expect(fitted).toEqual(snapshot);
  });
});
