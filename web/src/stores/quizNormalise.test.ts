import { describe, expect, it } from "vitest";
import { initialQuizState, isDefaultLikeName } from "./quizModel";
import { normaliseQuizState } from "./quizNormalise";
import { question } from "./quizTestKit";

const MEDIA_KEY = `sha256-${"0123456789abcdef".repeat(4)}`;
const media = { type: "image", mediaKey: MEDIA_KEY, size: 1000, fileName: "logo.png" };
const base = () => ({ ...initialQuizState(), slides: [question(1), question(2)] });
const participant = (id: string, name: unknown, extra: object = {}) => ({
  id,
  name,
  score: 0,
  lifelinesUsed: [],
  ...extra,
});
const result = (fields: object) => ({
  id: "r1",
  slideId: "q2",
  participantId: "participant-1",
  ...fields,
});

describe("default-like names", () => {
  it.each([
    ["Participant 1", true],
    ["  TEAM c ", true],
    ["contestant", true],
    ["Team   12", true],
    ["Team m", false],
    ["Contestant 1b", false],
    ["Teamwork", false],
    ["The Team", false],
  ])("%j → %s", (name, expected) => {
    expect(isDefaultLikeName(name)).toBe(expected);
  });
});

describe("normalisation", () => {
  it.each<[string, object, (state: ReturnType<typeof normaliseQuizState>) => unknown, unknown]>([
    ["Participant 1 becomes Contestant 1", {}, (s) => s.participants[0]!.name, "Contestant 1"],
    [
      "default-like names follow position and type",
      {
        participantType: "team",
        participants: [
          participant("a", "contestant 7"),
          participant("b", "Owls"),
          participant("c", ""),
        ],
      },
      (s) => s.participants.map((p) => p.name),
      ["Team A", "Owls", "Team C"],
    ],
    [
      "an older single-contestant record becomes the first participant",
      { participants: [], contestantName: "  Grace ", score: 40.4 },
      (s) => s.participants,
      [{ id: "participant-1", name: "Grace", score: 40, lifelinesUsed: [] }],
    ],
    [
      "no participants at all leaves Contestant 1",
      { participants: "none" },
      (s) => s.participants.map((p) => [p.id, p.name]),
      [["participant-1", "Contestant 1"]],
    ],
    [
      "participants without a text id are dropped and at most 12 kept",
      {
        participants: [
          participant("x", "X"),
          { name: "no id" },
          "text",
          ...Array.from({ length: 14 }, (_, i) => participant(`p${i}`, `P${i}`)),
        ],
      },
      (s) => [s.participants.length, s.participants[1]!.id],
      [12, "p0"],
    ],
    [
      "scores are whole and never below 0, unknown lifelines go",
      {
        participants: [
          participant("a", "A", {
            score: -5,
            lifelinesUsed: ["fifty-fifty", "phone", "fifty-fifty"],
          }),
        ],
      },
      (s) => [s.participants[0]!.score, s.participants[0]!.lifelinesUsed],
      [0, ["fifty-fifty"]],
    ],
    [
      "an active id that names nobody falls to the participant at the current question",
      {
        currentIndex: 1,
        participants: [participant("a", "A"), participant("b", "B")],
        activeParticipantId: "gone",
      },
      (s) => s.activeParticipantId,
      "b",
    ],
    [
      "used ids fall back to the older scored ids",
      { usedSlideIds: undefined, scoredSlideIds: ["q1", 3] },
      (s) => s.usedSlideIds,
      ["q1"],
    ],
    [
      "slide limits and defaults",
      {
        slides: [
          { id: "s", durationSeconds: 0, options: ["  A ", 4, "C"], correctIndex: 7, points: -3 },
          { id: "t", title: "  ", durationSeconds: 2, options: ["Only"], correctIndex: 1 },
          { id: "u", durationSeconds: 9999, answerConfirmed: "no", points: 2.5 },
          { title: "no id" },
        ],
      },
      (s) =>
        s.slides.map((q) => [
          q.title,
          q.durationSeconds,
          q.options,
          q.correctIndex,
          q.points,
          q.answerConfirmed,
        ]),
      [
        ["Question", 30, ["A", "", "C"], 0, 0, true],
        ["Question", 5, ["Only"], 1, 100, true],
        ["Question", 3600, [], 0, 3, true],
      ],
    ],
    [
      "at most 100 questions and a current index within them",
      { slides: Array.from({ length: 120 }, (_, i) => question(i)), currentIndex: 150 },
      (s) => [s.slides.length, s.currentIndex],
      [100, 99],
    ],
    [
      "a missing remaining time is the current question's duration",
      { slides: [question(1, { durationSeconds: 45 })], timer: { endsAt: "soon" } },
      (s) => s.timer,
      { storedRemaining: 45, endsAt: null, started: false },
    ],
    [
      "the remaining time stays within an hour either way",
      { timer: { storedRemaining: -9000, endsAt: null, started: true } },
      (s) => s.timer.storedRemaining,
      -3600,
    ],
    [
      "the participant view needs a featured participant",
      { audienceView: "participant", featuredParticipantId: "gone" },
      (s) => [s.audienceView, s.featuredParticipantId],
      ["question", null],
    ],
    [
      "a selected answer outside the current options is cleared",
      { selectedAnswer: 4 },
      (s) => s.selectedAnswer,
      null,
    ],
    [
      "intro media keeps its defaults",
      { introMedia: { ...media, fileName: " ", soundEnabled: "yes" } },
      (s) => s.introMedia,
      { ...media, fileName: "Quiz intro", soundEnabled: false, loop: true },
    ],
    ...[
      ["an image over 1.5 MB", { ...media, size: 1_500_001 }],
      ["a video over 3 MB", { ...media, type: "video", size: 3_000_001 }],
      ["a key that is no content hash", { ...media, mediaKey: "logo" }],
      ["an unknown type", { ...media, type: "gif" }],
      ["an older inline data address", { type: "image", dataUrl: "data:image/png;base64,AAAA" }],
    ].map(
      ([name, introMedia]) =>
        [`intro media with ${name} is dropped`, { introMedia }, (s) => s.introMedia, null] as [
          string,
          object,
          (s: ReturnType<typeof normaliseQuizState>) => unknown,
          unknown,
        ],
    ),
    [
      "a lifeline of an unknown kind is dropped",
      { lifelineState: { participantId: "participant-1", type: "phone" } },
      (s) => s.lifelineState,
      null,
    ],
    [
      "a lifeline of a participant who left is dropped",
      { lifelineState: { participantId: "gone", type: "fifty-fifty" } },
      (s) => s.lifelineState,
      null,
    ],
    [
      "lifeline figures are kept within their ranges",
      {
        lifelineState: {
          participantId: "participant-1",
          type: "ask-audience",
          hiddenOptionIndexes: [1, 9, -1, 2.5],
          audiencePercentages: [120, -4, "x"],
          helperName: ` ${"h".repeat(70)}`,
        },
      },
      (s) => s.lifelineState,
      {
        participantId: "participant-1",
        type: "ask-audience",
        hiddenOptionIndexes: [1],
        audiencePercentages: [100, 0, 0],
        helperName: "h".repeat(60),
      },
    ],
    [
      "a result's missing texts get their stand-ins",
      {
        results: [
          result({ questionNumber: 2 }),
          result({ id: "r2", slideId: "gone", questionNumber: 7 }),
        ],
      },
      (s) =>
        s.results.map((r) => [r.participantName, r.selectedLabel, r.correctText, r.questionPrompt]),
      [
        ["Participant", "—", "Not recorded", "Prompt 2"],
        ["Participant", "—", "Not recorded", "Question 7"],
      ],
    ],
    [
      "results without their ids are dropped and the last 500 kept",
      {
        results: [
          result({ slideId: undefined }),
          ...Array.from({ length: 600 }, (_, i) => result({ id: `r${i}` })),
        ],
      },
      (s) => [s.results.length, s.results[0]!.id],
      [500, "r100"],
    ],
    [
      "a percentage above 100 is brought back to 100",
      { passScoringMode: "percentage", passScoringValue: 150 },
      (s) => s.passScoringValue,
      100,
    ],
    [
      "unknown choices take their initial values",
      {
        format: "x",
        participantType: "x",
        passScoringMode: "x",
        passTarget: "x",
        phase: "x",
        audienceView: "x",
      },
      (s) => [
        s.format,
        s.participantType,
        s.passScoringMode,
        s.passTarget,
        s.phase,
        s.audienceView,
      ],
      ["rotation", "individual", "half", "select", "setup", "question"],
    ],
    [
      "a long name is cut and an empty one is the default",
      { name: "   " },
      (s) => s.name,
      "Sunday Quiz",
    ],
  ])("%s", (_name, patch, pick, expected) => {
    expect(pick(normaliseQuizState({ ...base(), ...patch }))).toEqual(expected);
  });

  it("takes a value that is no record as the initial quiz", () => {
    expect(normaliseQuizState("quiz")).toEqual(normaliseQuizState(initialQuizState()));
  });

  it("leaves a normalised quiz as it is", () => {
    const once = normaliseQuizState({ ...base(), name: `  ${"n".repeat(90)}` });
    expect(once.name).toHaveLength(80);
    expect(normaliseQuizState(once)).toEqual(once);
  });
});
