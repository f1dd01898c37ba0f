// Test support for the quiz: an engine on a recording channel with a settable clock, seeded
// randomness and counted ids, and decks that pass the launch checks.
import { IDBFactory } from "fake-indexeddb";
import { createMediaStore, type MediaStore } from "../lib/mediaStore";
import { createQuizEngine, type QuizChannel } from "./quizEngine";
import { createQuizHistory } from "./quizHistory";
import type { QuizSlide, QuizState } from "./quizModel";

// A small seeded generator (mulberry32), so chance in tests repeats exactly.
export function seededRandom(seed: number): () => number {
  let value = seed >>> 0;
  return () => {
    value = (value + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(value ^ (value >>> 15), 1 | value);
    mixed = (mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed)) ^ mixed;
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
}

export function question(number: number, fields: Partial<QuizSlide> = {}): QuizSlide {
  return {
    id: `q${number}`,
    title: `Question ${number}`,
    prompt: `Prompt ${number}`,
    durationSeconds: 30,
    options: ["Red", "Green", "Blue", "Gold"],
    correctIndex: 0,
    answerConfirmed: true,
    points: 100,
    ...fields,
  };
}

export const questions = (count: number, fields: Partial<QuizSlide> = {}): QuizSlide[] =>
  Array.from({ length: count }, (_, index) => question(index + 1, fields));

export interface RecordingChannel extends QuizChannel {
  channelName: string;
  storageKey: string;
  published: QuizState[];
  stopped: boolean;
  deliver(payload: unknown): void;
  ask(): unknown;
}

export function quizHarness(
  options: { seed?: number; part?: string; start?: number; mediaStore?: MediaStore } = {},
) {
  let now = options.start ?? 1_000_000;
  let part = options.part ?? "signed-out";
  let nextId = 0;
  const channels: RecordingChannel[] = [];
  const activity: [string, string][] = [];
  const history = createQuizHistory(() => part);
  const engine = createQuizEngine({
    makeChannel(channelName, storageKey) {
      let handler: (payload: unknown) => void = () => undefined;
      let provider: () => unknown = () => undefined;
      const channel: RecordingChannel = {
        channelName,
        storageKey,
        published: [],
        stopped: false,
        start() {},
        stop() {
          channel.stopped = true;
        },
        publish(state) {
          channel.published.push(state as QuizState);
        },
        onState(next) {
          handler = next;
        },
        onRequest(next) {
          provider = next;
        },
        deliver: (payload) => handler(payload),
        ask: () => provider(),
      };
      channels.push(channel);
      return channel;
    },
    accountPart: () => part,
    // The account changes here only through signIn below, which tells no one.
    subscribeAccount: () => () => undefined,
    history,
    now: () => now,
    random: seededRandom(options.seed ?? 7),
    newId: () => `id-${(nextId += 1)}`,
    log: (action, detail) => activity.push([action, detail]),
    mediaStore: options.mediaStore ?? createMediaStore(() => new IDBFactory()),
  });
  engine.ensureStarted();
  return {
    engine,
    actions: engine.actions,
    history,
    activity,
    channels,
    state: () => engine.getState(),
    advance(ms: number) {
      now += ms;
    },
    now: () => now,
    signIn(nextPart: string) {
      part = nextPart;
    },
  };
}

export type QuizHarness = ReturnType<typeof quizHarness>;

// A deck loaded and the given number of participants added, still in setup.
export function withDeck(harness: QuizHarness, participants = 3, deck = questions(5)) {
  harness.actions.replaceSlides(deck, "Harvest Quiz");
  for (let count = 1; count < participants; count += 1) harness.actions.addParticipant();
  return harness;
}

// A launched game, as the quiz page leaves it after "Launch quiz".
export function launched(harness: QuizHarness, participants = 3, deck = questions(5)) {
  withDeck(harness, participants, deck);
  harness.actions.startGame();
  return harness;
}

// The active participant answers the current question with the given option.
export function answer(harness: QuizHarness, option: number) {
  harness.actions.selectAnswer(option);
  harness.actions.lockAnswer();
  harness.actions.revealAnswer();
}
