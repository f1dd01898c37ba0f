import { beforeEach, describe, expect, it } from "vitest";
import { useLifeline } from "./quizLifelines";
import { normaliseQuizState } from "./quizNormalise";
import type { PassScoringMode, QuizIntroMedia, QuizState } from "./quizModel";
import { quizRemainingSeconds } from "./quizTimer";
import {
  answer,
  launched,
  question,
  questions,
  quizHarness,
  seededRandom,
  withDeck,
  type QuizHarness,
} from "./quizTestKit";

const introMedia: QuizIntroMedia = {
  type: "video",
  mediaKey: `sha256-${"a".repeat(64)}`,
  size: 2_000_000,
  fileName: "opening.mp4",
  soundEnabled: true,
  loop: true,
};

const names = (state: QuizState) => state.participants.map((participant) => participant.name);
const activeName = (state: QuizState) =>
  state.participants.find((participant) => participant.id === state.activeParticipantId)?.name;
const scores = (state: QuizState) => state.participants.map((participant) => participant.score);

let quiz: QuizHarness;

beforeEach(() => {
  localStorage.clear();
  quiz = quizHarness();
});

describe("update step", () => {
  it("raises the revision, stamps the time, normalises and publishes each change", () => {
    quiz.advance(500);
    quiz.actions.rename("  Harvest   Quiz  ");
    const state = quiz.state();
    expect(state).toMatchObject({ revision: 1, updatedAt: quiz.now(), name: "Harvest   Quiz" });
    expect(quiz.channels[0]!.published).toEqual([state]);
  });

  it("starts from the initial state with its first participant under the default name", () => {
    expect(quiz.state()).toMatchObject({
      revision: 0,
      name: "Sunday Quiz",
      participants: [{ id: "participant-1", name: "Contestant 1", score: 0 }],
      timer: { storedRemaining: 30, endsAt: null, started: false },
    });
  });

  it("changes nothing for an operation that leaves the quiz as it is", () => {
    quiz.actions.rename("Sunday Quiz");
    quiz.actions.assignParticipant("participant-1");
    expect(quiz.state().revision).toBe(0);
    expect(quiz.channels[0]!.published).toEqual([]);
  });
});

describe("scoring", () => {
  // Question 1 is worth 200; the first participant misses it and passes it on.
  function passedAttempt(mode: PassScoringMode, value: number, correct: boolean) {
    launched(quiz, 3, [question(1, { points: 200 }), question(2)]);
    quiz.actions.configurePassScoring(mode, value);
    answer(quiz, 2);
    quiz.actions.passQuestionToNext();
    answer(quiz, correct ? 0 : 1);
    return quiz.state();
  }

  it.each([
    ["full", 0, 200],
    ["half", 0, 100],
    ["percentage", 25, 50],
    ["fixed", 75, 75],
    ["percentage", 250, 200],
  ] as const)("a correct passed answer under %s %i scores %i", (mode, value, points) => {
    const state = passedAttempt(mode, value, true);
    expect(scores(state)).toEqual([0, points, 0]);
    expect(state.results.at(-1)).toMatchObject({
      bonus: true,
      correct: true,
      pointsAwarded: points,
    });
  });

  it.each([
    ["a direct correct answer on a 200-point question", 200, 0],
    ["a direct wrong answer on a 200-point question", 0, 3],
  ])("%s scores %i", (_name, points, option) => {
    launched(quiz, 2, [question(1, { points: 200 })]);
    answer(quiz, option);
    expect(scores(quiz.state())).toEqual([points, 0]);
  });

  it("gives a wrong passed answer nothing", () => {
    expect(scores(passedAttempt("full", 0, false))).toEqual([0, 0, 0]);
  });

  it("scores a repeated reveal by the same participant on the same question nothing", () => {
    launched(quiz, 2, [question(1, { points: 200 }), question(2)]);
    answer(quiz, 0);
    quiz.actions.select(0);
    answer(quiz, 0);
    const state = quiz.state();
    expect(scores(state)).toEqual([200, 0]);
    expect(state.results.map((result) => result.pointsAwarded)).toEqual([200, 0]);
  });

  it("records what was chosen and what was right", () => {
    launched(quiz, 2, [question(1, { options: ["Red", "", "Blue"], correctIndex: 2 })]);
    quiz.advance(1234);
    answer(quiz, 1);
    expect(quiz.state().results).toEqual([
      {
        id: expect.any(String),
        slideId: "q1",
        participantId: "participant-1",
        participantName: "Contestant 1",
        questionNumber: 1,
        correct: false,
        bonus: false,
        pointsAwarded: 0,
        createdAt: quiz.now(),
        questionPrompt: "Prompt 1",
        selectedLabel: "B",
        correctLabel: "C",
        selectedText: "—",
        correctText: "Blue",
      },
    ]);
    expect(quiz.state().usedSlideIds).toEqual(["q1"]);
  });

  it("undoes a passed result back into the passed attempt, keeping the question used", () => {
    passedAttempt("half", 0, true);
    quiz.actions.undoLastResult();
    const state = quiz.state();
    expect(state).toMatchObject({
      bonusAttempt: true,
      answerRevealed: false,
      answerLocked: false,
      selectedAnswer: null,
      usedSlideIds: ["q1"],
    });
    expect(scores(state)).toEqual([0, 0, 0]);
    expect(activeName(state)).toBe("Contestant 2");
    quiz.actions.undoLastResult();
    expect(quiz.state()).toMatchObject({ bonusAttempt: false, usedSlideIds: [] });
  });

  it("reopens a question: its results go and their points come off the scores", () => {
    launched(quiz, 2, questions(3));
    answer(quiz, 0);
    quiz.actions.next();
    answer(quiz, 0);
    quiz.actions.reopenQuestion("q1");
    const state = quiz.state();
    expect(state.usedSlideIds).toEqual(["q2"]);
    expect(state.results.map((result) => result.slideId)).toEqual(["q2"]);
    expect(scores(state)).toEqual([0, 100]);
  });
});

describe("turn order", () => {
  it.each([
    ["rotation", 4, [], "Contestant 2"],
    ["rotation", 2, [], "Contestant 3"],
    ["random", 4, [], "Contestant 1"],
    ["random", 4, [0], "Contestant 2"],
    ["random", 0, [0, 1, 2], "Contestant 1"],
    ["pick", 4, [], "Contestant 1"],
  ] as const)(
    "format %s, question %i selected after answering %j: %s plays",
    (format, index, answered, expected) => {
      launched(quiz, 3, questions(5));
      quiz.actions.configure("individual", format);
      for (const slide of answered) {
        quiz.actions.select(slide);
        answer(quiz, 0);
      }
      quiz.actions.assignParticipant("participant-1");
      quiz.actions.select(index);
      expect(activeName(quiz.state())).toBe(expected);
    },
  );

  it("makes the participant at the current question active when rotation is chosen", () => {
    withDeck(quiz, 3);
    quiz.actions.configure("individual", "pick");
    quiz.actions.select(4);
    quiz.actions.assignParticipant("participant-1");
    quiz.actions.configure("individual", "rotation");
    expect(activeName(quiz.state())).toBe("Contestant 2");
  });

  it("hands the turn on when the active participant is removed", () => {
    withDeck(quiz, 3);
    quiz.actions.select(1);
    const second = quiz.state().activeParticipantId;
    quiz.actions.removeParticipant(second);
    expect(names(quiz.state())).toEqual(["Contestant 1", "Contestant 2"]);
    expect(quiz.state().activeParticipantId).toBe(quiz.state().participants[1]!.id);
  });

  it("passes to the next participant round the list who has not tried the question", () => {
    launched(quiz, 4, questions(5));
    quiz.actions.configurePassScoring("full");
    quiz.actions.configurePassing("next", 3);
    quiz.actions.select(2);
    answer(quiz, 1);
    expect(activeName(quiz.state())).toBe("Contestant 3");
    quiz.actions.passQuestionToNext();
    expect(activeName(quiz.state())).toBe("Contestant 4");
    answer(quiz, 1);
    quiz.actions.passQuestionToNext();
    expect(activeName(quiz.state())).toBe("Contestant 1");
    expect(quiz.state()).toMatchObject({
      bonusAttempt: true,
      answerRevealed: false,
      timer: { storedRemaining: 30, started: false },
    });
  });

  it("picks a random unused question with the injected randomness", () => {
    const picks = new Set<number>();
    for (let seed = 1; seed <= 40; seed += 1) {
      const run = quizHarness({ seed });
      launched(run, 2, questions(5));
      run.actions.select(1);
      answer(run, 0);
      run.actions.selectRandomUnused();
      picks.add(run.state().currentIndex);
    }
    expect([...picks].sort()).toEqual([0, 2, 3, 4]);
  });
});

describe("lifelines", () => {
  const started = (optionCount: number) => {
    const options = ["A", "B", "C", "D", "E", "F"].slice(0, optionCount);
    return normaliseQuizState({
      ...quiz.state(),
      slides: [question(1, { options, correctIndex: optionCount - 1 })],
    });
  };

  it("50/50 over many seeded runs hides every wrong option but one, each about as often", () => {
    const state = started(4);
    const random = seededRandom(2024);
    const stillShown = [0, 0, 0];
    const runs = 3000;
    for (let run = 0; run < runs; run += 1) {
      const hidden = useLifeline(state, { now: 0, random, newId: () => "x" }, "fifty-fifty")!.state
        .lifelineState!.hiddenOptionIndexes;
      expect(hidden).toHaveLength(2);
      expect(hidden).not.toContain(3);
      expect(new Set(hidden).size).toBe(2);
      const shown = [0, 1, 2].find((index) => !hidden.includes(index))!;
      stillShown[shown]! += 1;
    }
    for (const count of stillShown) expect(count / runs).toBeGreaterThan(0.3);
  });

  it.each([
    [2, 0],
    [3, 1],
    [6, 4],
  ])("50/50 with %i options hides %i", (count, hidden) => {
    for (const edge of [0, 0.5, 1]) {
      const outcome = useLifeline(
        started(count),
        { now: 0, random: () => edge, newId: () => "x" },
        "fifty-fifty",
      )!;
      const indexes = outcome.state.lifelineState!.hiddenOptionIndexes;
      expect(indexes).toHaveLength(hidden);
      expect(indexes.every((index) => index >= 0 && index < count - 1)).toBe(true);
    }
  });

  it("records each lifeline once per participant and logs it", () => {
    launched(quiz, 2, questions(3));
    quiz.actions.useLifeline("nominate-helper", "  Aunt May  ");
    expect(quiz.state().lifelineState).toMatchObject({
      participantId: "participant-1",
      type: "nominate-helper",
      helperName: "Aunt May",
    });
    quiz.actions.useLifeline("ask-audience");
    expect(quiz.state().lifelineState?.audiencePercentages).toEqual([0, 0, 0, 0]);
    quiz.actions.setAudiencePercentages([40, 30, 20, 10]);
    expect(quiz.state().lifelineState?.audiencePercentages).toEqual([40, 30, 20, 10]);
    quiz.actions.next();
    expect(quiz.state().lifelineState).toBeNull();
    expect(quiz.state().participants[0]!.lifelinesUsed).toEqual([
      "nominate-helper",
      "ask-audience",
    ]);
    expect(quiz.activity.slice(-2)).toEqual([
      ["Quiz lifeline used", "Contestant 1 used Nominate a helper."],
      ["Quiz lifeline used", "Contestant 1 used Ask the audience."],
    ]);
  });
});

describe("countdown", () => {
  it("runs, pauses at the remaining time, resumes from it and resets", () => {
    launched(quiz, 1, [question(1, { durationSeconds: 45 })]);
    quiz.actions.start();
    quiz.advance(10_000);
    expect(quizRemainingSeconds(quiz.state().timer, quiz.now())).toBe(35);
    quiz.actions.pause();
    quiz.advance(60_000);
    expect(quiz.state().timer).toEqual({ storedRemaining: 35, endsAt: null, started: true });
    quiz.actions.start();
    quiz.advance(5_500);
    expect(quizRemainingSeconds(quiz.state().timer, quiz.now())).toBe(29.5);
    quiz.actions.reset();
    expect(quiz.state().timer).toEqual({ storedRemaining: 45, endsAt: null, started: false });
  });

  it("pauses when the answer is locked and follows an edited duration until started", () => {
    launched(quiz, 1, questions(2));
    quiz.actions.updateSlide("q1", { durationSeconds: 60 });
    expect(quiz.state().timer.storedRemaining).toBe(60);
    quiz.actions.start();
    quiz.advance(20_000);
    quiz.actions.selectAnswer(1);
    quiz.actions.lockAnswer();
    expect(quiz.state().timer).toEqual({ storedRemaining: 40, endsAt: null, started: true });
    quiz.actions.updateSlide("q1", { durationSeconds: 90 });
    expect(quiz.state().timer.storedRemaining).toBe(40);
  });

  it("keeps an overrun within an hour below zero", () => {
    launched(quiz, 1, questions(1));
    quiz.actions.start();
    quiz.advance(5 * 3_600_000);
    quiz.actions.pause();
    expect(quiz.state().timer.storedRemaining).toBe(-3600);
  });
});

describe("refusals leave the quiz unchanged", () => {
  const cases: [string, (quiz: QuizHarness) => void, (quiz: QuizHarness) => void][] = [
    ["a 13th participant", (q) => withDeck(q, 12), (q) => q.actions.addParticipant()],
    [
      "a 101st question",
      (q) => q.actions.replaceSlides(questions(100), "Big"),
      (q) => q.actions.addSlide(),
    ],
    [
      "removing the last participant",
      () => {},
      (q) => q.actions.removeParticipant("participant-1"),
    ],
    ["a blank quiz name", () => {}, (q) => q.actions.rename("   ")],
    [
      "a blank participant name",
      () => {},
      (q) => q.actions.renameParticipant("participant-1", " "),
    ],
    [
      "renaming an unknown participant",
      () => {},
      (q) => q.actions.renameParticipant("nobody", "Ann"),
    ],
    ["assigning an unknown participant", () => {}, (q) => q.actions.assignParticipant("nobody")],
    ["the opening screen without media", () => {}, (q) => q.actions.showAudienceView("intro")],
    ["intro settings without media", () => {}, (q) => q.actions.updateIntroMedia({ loop: false })],
    [
      "editing an unknown question",
      (q) => withDeck(q),
      (q) => q.actions.updateSlide("nope", { points: 5 }),
    ],
    ["removing an unknown question", (q) => withDeck(q), (q) => q.actions.removeSlide("nope")],
    ["an empty replacement deck", (q) => withDeck(q), (q) => q.actions.replaceSlides([], "Empty")],
    ["reopening an unknown question", (q) => withDeck(q), (q) => q.actions.reopenQuestion("nope")],
    ["starting the countdown without questions", () => {}, (q) => q.actions.start()],
    ["pausing a stopped countdown", (q) => launched(q), (q) => q.actions.pause()],
    ["an answer outside the options", (q) => launched(q), (q) => q.actions.selectAnswer(4)],
    [
      "changing a locked answer",
      (q) => {
        launched(q);
        q.actions.selectAnswer(1);
        q.actions.lockAnswer();
      },
      (q) => q.actions.selectAnswer(2),
    ],
    ["locking without a selection", (q) => launched(q), (q) => q.actions.lockAnswer()],
    [
      "revealing an unlocked answer",
      (q) => {
        launched(q);
        q.actions.selectAnswer(1);
      },
      (q) => q.actions.revealAnswer(),
    ],
    ["undo without results", (q) => launched(q), (q) => q.actions.undoLastResult()],
    [
      "a lifeline used twice",
      (q) => {
        launched(q);
        q.actions.useLifeline("fifty-fifty");
        q.actions.next();
        q.actions.select(0);
      },
      (q) => q.actions.useLifeline("fifty-fifty"),
    ],
    [
      "a lifeline after the reveal",
      (q) => {
        launched(q);
        answer(q, 1);
      },
      (q) => q.actions.useLifeline("ask-audience"),
    ],
    [
      "audience figures that total 95",
      (q) => {
        launched(q);
        q.actions.useLifeline("ask-audience");
      },
      (q) => q.actions.setAudiencePercentages([40, 30, 20, 5]),
    ],
    [
      "audience figures without that lifeline",
      (q) => launched(q),
      (q) => q.actions.setAudiencePercentages([40, 30, 20, 10]),
    ],
    [
      "passing to a participant who already answered",
      (q) => {
        launched(q);
        answer(q, 1);
      },
      (q) => q.actions.passQuestionTo("participant-1"),
    ],
    [
      "passing beyond the maximum",
      (q) => {
        launched(q);
        answer(q, 1);
        q.actions.passQuestionToNext();
        answer(q, 1);
      },
      (q) => q.actions.passQuestionToNext(),
    ],
    [
      "passing when passing is off",
      (q) => {
        launched(q);
        q.actions.configurePassScoring("off");
        answer(q, 1);
      },
      (q) => q.actions.passQuestionToNext(),
    ],
    ["passing before the reveal", (q) => launched(q), (q) => q.actions.passQuestionToNext()],
    [
      "starting with names equal but for case and blanks",
      (q) => {
        withDeck(q, 2);
        q.actions.renameParticipant("participant-1", "Alpha");
        q.actions.renameParticipant(q.state().participants[1]!.id, " alpha");
      },
      (q) => q.actions.startGame(),
    ],
    [
      "starting with a blank question",
      (q) => withDeck(q, 2, [question(1), question(2, { prompt: " " })]),
      (q) => q.actions.startGame(),
    ],
    [
      "starting with a blank option",
      (q) => withDeck(q, 2, [question(1, { options: ["Yes", " "] })]),
      (q) => q.actions.startGame(),
    ],
    [
      "starting with one option",
      (q) => withDeck(q, 2, [question(1, { options: ["Yes"] })]),
      (q) => q.actions.startGame(),
    ],
    ["ending a game in setup", (q) => withDeck(q), (q) => q.actions.endGame()],
    ...(
      [
        ["selecting", (q) => q.actions.select(2)],
        ["going on", (q) => q.actions.next()],
        ["starting the countdown", (q) => q.actions.start()],
        ["answering", (q) => q.actions.selectAnswer(1)],
        ["a lifeline", (q) => q.actions.useLifeline("fifty-fifty")],
        ["ending again", (q) => q.actions.endGame()],
      ] as [string, (q: QuizHarness) => void][]
    ).map(
      ([name, action]) =>
        [
          `${name} after the game ended`,
          (q: QuizHarness) => {
            launched(q);
            q.actions.endGame();
          },
          action,
        ] as [string, (q: QuizHarness) => void, (q: QuizHarness) => void],
    ),
  ];

  it.each(cases)("%s", (_name, arrange, act) => {
    arrange(quiz);
    const before = quiz.state();
    const published = quiz.channels[0]!.published.length;
    act(quiz);
    expect(quiz.state()).toBe(before);
    expect(quiz.channels[0]!.published).toHaveLength(published);
  });

  it("refuses a random question once every question is used", () => {
    launched(quiz, 1, questions(2));
    answer(quiz, 0);
    quiz.actions.next();
    answer(quiz, 0);
    const before = quiz.state();
    quiz.actions.selectRandomUnused();
    expect(quiz.state()).toBe(before);
  });
});

describe("participants and setup", () => {
  it("gives default names by position, following removals and type changes", () => {
    withDeck(quiz, 3);
    quiz.actions.removeParticipant(quiz.state().participants[1]!.id);
    expect(names(quiz.state())).toEqual(["Contestant 1", "Contestant 2"]);
    quiz.actions.renameParticipant("participant-1", "The Owls");
    quiz.actions.configure("team", "rotation");
    expect(names(quiz.state())).toEqual(["Team A", "Team B"]);
    quiz.actions.renameParticipant("participant-1", "team 3");
    expect(names(quiz.state())).toEqual(["Team A", "Team B"]);
  });

  it("takes unknown setup values as the safe defaults and clamps numbers", () => {
    quiz.actions.configure("crowd" as never, "shuffle" as never);
    quiz.actions.configurePassScoring("double" as never, 10);
    quiz.actions.configurePassing("left" as never, 40.4);
    expect(quiz.state()).toMatchObject({
      participantType: "individual",
      format: "rotation",
      passScoringMode: "off",
      passScoringValue: 10,
      passTarget: "select",
      maximumPasses: 11,
    });
    quiz.actions.configurePassScoring("percentage", 180);
    expect(quiz.state().passScoringValue).toBe(100);
    quiz.actions.configurePassScoring("fixed", Number.NaN);
    expect(quiz.state().passScoringValue).toBe(0);
  });

  it("shows a participant's performance and falls back to the question when they leave", () => {
    withDeck(quiz, 2);
    const second = quiz.state().participants[1]!.id;
    quiz.actions.showParticipantPerformance(second);
    expect(quiz.state()).toMatchObject({
      audienceView: "participant",
      featuredParticipantId: second,
    });
    quiz.actions.removeParticipant(second);
    expect(quiz.state()).toMatchObject({ audienceView: "question", featuredParticipantId: null });
  });

  it("sets, adjusts and removes the opening screen", () => {
    quiz.actions.setIntroMedia(introMedia);
    quiz.actions.showAudienceView("intro");
    quiz.actions.updateIntroMedia({ soundEnabled: false });
    expect(quiz.state()).toMatchObject({
      audienceView: "intro",
      introMedia: { ...introMedia, soundEnabled: false },
    });
    quiz.actions.setIntroMedia(null);
    expect(quiz.state()).toMatchObject({ audienceView: "question", introMedia: null });
  });
});

describe("deck", () => {
  it("adds numbered questions with the default content", () => {
    quiz.actions.addSlide();
    quiz.actions.addSlide();
    expect(quiz.state().slides[1]).toEqual({
      id: expect.any(String),
      title: "Question 2",
      prompt: "",
      durationSeconds: 30,
      options: ["", "", "", ""],
      correctIndex: 0,
      answerConfirmed: true,
      points: 100,
    });
  });

  it("edits a question within its limits, keeping the title when it is emptied", () => {
    withDeck(quiz, 1, questions(1));
    quiz.actions.updateSlide("q1", {
      title: "  ",
      prompt: `  ${"p".repeat(600)}`,
      durationSeconds: 2,
      options: ["Yes", "No"],
      correctIndex: 3,
      points: 2_000_000,
      answerConfirmed: false,
    });
    expect(quiz.state().slides[0]).toMatchObject({
      title: "Question 1",
      prompt: "p".repeat(500),
      durationSeconds: 5,
      options: ["Yes", "No"],
      correctIndex: 1,
      points: 1_000_000,
      answerConfirmed: false,
    });
  });

  it("removes the last question and moves back onto the new last one", () => {
    withDeck(quiz, 1, [question(1), question(2, { durationSeconds: 60 }), question(3)]);
    quiz.actions.select(2);
    quiz.actions.selectAnswer(1);
    quiz.actions.removeSlide("q3");
    expect(quiz.state()).toMatchObject({
      currentIndex: 1,
      selectedAnswer: null,
      timer: { storedRemaining: 60, started: false },
    });
  });

  it("replaces the deck with a fresh game in setup under the new name", () => {
    launched(quiz, 2);
    answer(quiz, 0);
    quiz.actions.useLifeline("fifty-fifty");
    quiz.actions.replaceSlides([question(7, { durationSeconds: 20 })], "  ");
    expect(quiz.state()).toMatchObject({
      name: "Harvest Quiz",
      slides: [{ id: "q7" }],
      currentIndex: 0,
      timer: { storedRemaining: 20, started: false },
      results: [],
      usedSlideIds: [],
      phase: "setup",
      sessionStartedAt: null,
      activeParticipantId: "participant-1",
    });
    expect(scores(quiz.state())).toEqual([0, 0]);
  });

  it("clears the deck and logs it", () => {
    launched(quiz, 2);
    answer(quiz, 0);
    quiz.actions.clearSlides();
    expect(quiz.state()).toMatchObject({
      slides: [],
      results: [],
      phase: "setup",
      timer: { storedRemaining: 30 },
    });
    expect(quiz.activity.at(-1)).toEqual([
      "Question deck deleted",
      "All questions were removed from Harvest Quiz.",
    ]);
  });
});

describe("a game from launch to its end", () => {
  it("launches at question 1 with the opening screen first and logs it", () => {
    withDeck(quiz, 2);
    quiz.actions.setIntroMedia(introMedia);
    quiz.actions.select(3);
    quiz.advance(42);
    quiz.actions.startGame();
    expect(quiz.state()).toMatchObject({
      phase: "live",
      sessionStartedAt: quiz.now(),
      currentIndex: 0,
      audienceView: "intro",
      gameEnded: false,
    });
    expect(quiz.activity.at(-1)).toEqual([
      "Quiz started",
      "Harvest Quiz started with 2 contestants.",
    ]);
  });

  it("ends into the history, puts the leaderboard on stage and logs the answers", () => {
    launched(quiz, 2);
    const startedAt = quiz.state().sessionStartedAt;
    answer(quiz, 0);
    quiz.actions.start();
    quiz.advance(60_000);
    quiz.actions.endGame();
    const state = quiz.state();
    expect(state).toMatchObject({
      phase: "live",
      gameEnded: true,
      audienceView: "leaderboard",
      timer: { endsAt: null },
    });
    expect(quiz.history.entries()).toEqual([
      {
        id: expect.any(String),
        name: "Harvest Quiz",
        participantType: "individual",
        startedAt,
        endedAt: quiz.now(),
        participants: state.participants,
        results: state.results,
      },
    ]);
    expect(quiz.activity.at(-1)).toEqual([
      "Quiz completed",
      "Harvest Quiz ended after 1 recorded answer.",
    ]);
  });

  it("keeps the 50 newest games, dropping the oldest", () => {
    withDeck(quiz, 2);
    for (let game = 1; game <= 51; game += 1) {
      quiz.actions.rename(`Game ${game}`);
      quiz.actions.startGame();
      quiz.actions.endGame();
    }
    const entries = quiz.history.entries();
    expect(entries).toHaveLength(50);
    expect(entries[0]!.name).toBe("Game 51");
    expect(entries.at(-1)!.name).toBe("Game 2");
    expect(quiz.activity.at(-1)).toEqual([
      "Quiz completed",
      "Game 51 ended after 0 recorded answers.",
    ]);
  });

  it("plays again after an ended game", () => {
    launched(quiz, 2);
    answer(quiz, 0);
    quiz.actions.endGame();
    quiz.actions.startGame();
    answer(quiz, 0);
    expect(quiz.state()).toMatchObject({ gameEnded: false, audienceView: "question" });
    expect(scores(quiz.state())).toEqual([100, 0]);
  });

  it("resets scores but not the phase, and returns to setup with the countdown paused", () => {
    launched(quiz, 2);
    answer(quiz, 0);
    quiz.actions.next();
    quiz.actions.start();
    quiz.actions.resetGame();
    expect(quiz.state()).toMatchObject({ phase: "live", currentIndex: 0, results: [] });
    expect(quiz.activity.at(-1)).toEqual([
      "Quiz reset",
      "Scores and results for Harvest Quiz were reset.",
    ]);
    quiz.actions.start();
    quiz.advance(3_000);
    quiz.actions.returnToSetup();
    expect(quiz.state()).toMatchObject({
      phase: "setup",
      timer: { storedRemaining: 27, endsAt: null, started: true },
    });
  });

  it("logs answers, passed answers and undo in the operator's words", () => {
    launched(quiz, 2, [question(1, { points: 300 })]);
    quiz.actions.configurePassScoring("full");
    answer(quiz, 2);
    quiz.actions.passQuestionToNext();
    answer(quiz, 0);
    quiz.actions.undoLastResult();
    expect(quiz.activity).toEqual([
      ["Quiz started", "Harvest Quiz started with 2 contestants."],
      ["Incorrect answer recorded", "Question 1: Contestant 1 received 0 points."],
      [
        "Correct answer recorded",
        "Question 1: Contestant 2 received 300 points on a passed question.",
      ],
      ["Quiz result undone", "Question 1: removed 300 points from Contestant 2."],
    ]);
  });
});

describe("replication", () => {
  const other = (patch: Partial<QuizState>) => ({ ...quiz.state(), ...patch });

  it("takes a state from another window unless it is older, normalising it", () => {
    quiz.actions.rename("Mine");
    const at = quiz.state().updatedAt;
    const channel = quiz.channels[0]!;
    channel.deliver(other({ name: "Older", updatedAt: at - 1, revision: 9 }));
    expect(quiz.state().name).toBe("Mine");
    channel.deliver(other({ name: "  Same time  ", updatedAt: at, revision: 1 }));
    expect(quiz.state().name).toBe("Same time");
    channel.deliver(other({ name: "Newer", updatedAt: at + 1, maximumPasses: 99 }));
    expect(quiz.state()).toMatchObject({ name: "Newer", maximumPasses: 11 });
    channel.deliver("not a quiz");
    channel.deliver([1, 2]);
    expect(quiz.state().name).toBe("Newer");
  });

  it("answers requests with its state, even before any change", () => {
    expect(quiz.channels[0]!.ask()).toBe(quiz.state());
  });

  it("loads the stored state normalised at start", () => {
    localStorage.setItem(
      "koravent.quiz.signed-out.v2",
      JSON.stringify({
        revision: 4,
        updatedAt: 9,
        name: "Stored",
        contestantName: "Grace",
        score: 40,
      }),
    );
    const loaded = quizHarness();
    expect(loaded.state()).toMatchObject({
      revision: 4,
      name: "Stored",
      participants: [{ id: "participant-1", name: "Grace", score: 40 }],
    });
  });
});
