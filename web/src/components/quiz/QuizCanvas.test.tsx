import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { QuizIntroMedia, QuizState } from "../../stores/quizModel";
import {
  answer,
  launched,
  question,
  quizHarness,
  type QuizHarness,
} from "../../stores/quizTestKit";
import { QuizCanvas } from "./QuizCanvas";

afterEach(cleanup);

const introMedia: QuizIntroMedia = {
  type: "image",
  mediaKey: `sha256-${"b".repeat(64)}`,
  size: 1000,
  fileName: "opening.png",
  soundEnabled: false,
  loop: true,
};

const show = (state: QuizState) => render(<QuizCanvas quiz={state} />);
const canvas = () => screen.getByTestId("quiz-canvas");
const status = () => screen.getByTestId("quiz-status").textContent;
const options = () => screen.getAllByTestId("quiz-option");
const visibleLetters = () =>
  options()
    .filter((option) => !option.className.includes("invisible"))
    .map((option) => option.textContent?.charAt(0));

// Three named players; the first two end on 300, the third on 100.
function tiedGame(): QuizHarness {
  const quiz = launched(
    quizHarness(),
    3,
    [1, 2, 3].map((n) => question(n, { points: 300 })),
  );
  const ids = quiz.state().participants.map((participant) => participant.id);
  ["Alma", "Bram", "Cato"].forEach((name, index) =>
    quiz.actions.renameParticipant(ids[index]!, name),
  );
  answer(quiz, 0);
  quiz.actions.next();
  answer(quiz, 0);
  quiz.actions.next();
  quiz.actions.updateSlide("q3", { points: 100 });
  answer(quiz, 0);
  return quiz;
}

describe("QuizCanvas: choice of view", () => {
  it.each([
    [
      "an opening screen with media",
      (q: QuizHarness) => q.actions.setIntroMedia(introMedia),
      "intro",
    ],
    [
      "an opening screen without media",
      (q: QuizHarness) => q.actions.showAudienceView("intro"),
      "question",
    ],
    [
      "the leaderboard",
      (q: QuizHarness) => q.actions.showAudienceView("leaderboard"),
      "leaderboard",
    ],
    [
      "a performance",
      (q: QuizHarness) => q.actions.showParticipantPerformance("participant-1"),
      "participant",
    ],
  ])("draws %s", (_, arrange, face) => {
    const quiz = launched(quizHarness(), 2);
    arrange(quiz);
    if (face === "intro") quiz.actions.showAudienceView("intro");
    show(quiz.state());
    expect(canvas().dataset.face).toBe(face);
  });

  it("waits for the first question without a deck, naming who plays", () => {
    show(quizHarness().state());
    expect(canvas().textContent).toBe(
      "Sunday Quiz · Playing: Contestant 1Waiting for the first question…",
    );
  });
});

describe("QuizCanvas: question view", () => {
  it.each([
    ["nothing chosen", (_: QuizHarness) => undefined, "Waiting for an answer"],
    [
      "a choice",
      (q: QuizHarness) => q.actions.selectAnswer(1),
      "B selected · Is that your final answer?",
    ],
    [
      "a locked choice",
      (q: QuizHarness) => {
        q.actions.selectAnswer(1);
        q.actions.lockAnswer();
      },
      "Final answer locked",
    ],
    ["a right answer revealed", (q: QuizHarness) => answer(q, 0), "Correct answer"],
    ["a wrong answer revealed", (q: QuizHarness) => answer(q, 2), "Correct answer: A"],
  ])("shows the status pill for %s", (_, arrange, pill) => {
    const quiz = launched(quizHarness(), 2);
    arrange(quiz);
    show(quiz.state());
    expect(status()).toBe(pill);
  });

  it("after a wrong C on a question whose answer is A, A is green and C red", () => {
    const quiz = launched(quizHarness(), 2);
    answer(quiz, 2);
    show(quiz.state());
    expect(options().map((option) => option.dataset.tone)).toEqual([
      "correct",
      "neutral",
      "wrong",
      "neutral",
    ]);
  });

  it("keeps the places of options hidden by 50/50 and shows all again on the next question", () => {
    const quiz = launched(quizHarness(), 2);
    quiz.actions.useLifeline("fifty-fifty");
    show(quiz.state());
    expect(options()).toHaveLength(4);
    expect(visibleLetters()).toHaveLength(2);
    expect(visibleLetters()).toContain("A");
    cleanup();
    quiz.actions.next();
    show(quiz.state());
    expect(visibleLetters()).toEqual(["A", "B", "C", "D"]);
  });

  it("shows the audience's shares once entered and the helper of the active participant", () => {
    const quiz = launched(quizHarness(), 2);
    quiz.actions.useLifeline("ask-audience");
    show(quiz.state());
    expect(screen.queryByTestId("quiz-audience")).toBeNull();
    cleanup();
    quiz.actions.setAudiencePercentages([40, 30, 20, 10]);
    show(quiz.state());
    expect(screen.getByTestId("quiz-audience").textContent).toBe(
      "40%Option A30%Option B20%Option C10%Option D",
    );
    cleanup();
    quiz.actions.next();
    quiz.actions.useLifeline("nominate-helper", "Dora");
    show(quiz.state());
    expect(screen.getByText("Helping Contestant 2: Dora")).toBeTruthy();
  });

  it("names the receiver of a passed question and counts the questions", () => {
    const quiz = launched(quizHarness(), 3);
    answer(quiz, 1);
    quiz.actions.passQuestionTo(quiz.state().participants[2]!.id);
    show(quiz.state());
    expect(screen.getByText("Harvest Quiz · Passed to: Contestant 3")).toBeTruthy();
    expect(screen.getByText("Question 1 of 5")).toBeTruthy();
    expect(screen.getByTestId("quiz-countdown").textContent).toBe("00:30");
  });

  it("lists the top three by place, and no strip for a single participant", () => {
    const quiz = tiedGame();
    quiz.actions.showAudienceView("question");
    show(quiz.state());
    expect(screen.getByText("1. Alma · 300")).toBeTruthy();
    expect(screen.getByText("3. Cato · 100")).toBeTruthy();
    cleanup();
    show(launched(quizHarness(), 1).state());
    expect(screen.queryByText(/^1\. /)).toBeNull();
  });
});

describe("QuizCanvas: leaderboard", () => {
  it("after a tied end names both leaders, gives both a joint trophy and ranks 1, 1, 3", () => {
    const quiz = tiedGame();
    quiz.actions.endGame();
    show(quiz.state());
    expect(screen.getByText("Tie for first place · Alma & Bram")).toBeTruthy();
    expect(screen.getAllByRole("img", { name: "Joint leader" })).toHaveLength(2);
    const rows = within(screen.getByTestId("quiz-leaderboard")).getAllByRole("listitem");
    expect(rows.map((row) => row.textContent)).toEqual(["1AlmaTie300", "1BramTie300", "3Cato100"]);
    expect(screen.getByText("Scores confirmed by the media controller")).toBeTruthy();
  });

  it("gives nobody a trophy before anyone scores, and a single winner the winner's", () => {
    const quiz = launched(quizHarness(), 2);
    quiz.actions.showAudienceView("leaderboard");
    show(quiz.state());
    expect(screen.queryByRole("img")).toBeNull();
    cleanup();
    answer(quiz, 0);
    quiz.actions.showAudienceView("leaderboard");
    show(quiz.state());
    expect(screen.getAllByRole("img").map((icon) => icon.getAttribute("aria-label"))).toEqual([
      "Winner",
    ]);
  });

  it.each([
    [4, false],
    [5, true],
  ])("with %i participants uses two columns: %s", (count, twoColumns) => {
    const quiz = launched(quizHarness(), count);
    quiz.actions.showAudienceView("leaderboard");
    show(quiz.state());
    expect(screen.getByTestId("quiz-leaderboard").className.includes("grid-cols-2")).toBe(
      twoColumns,
    );
  });
});

describe("QuizCanvas: participant performance", () => {
  it("shows points, correct and missed answers and the last six results", () => {
    const quiz = launched(
      quizHarness(),
      1,
      [1, 2, 3, 4, 5, 6, 7].map((n) => question(n, { points: 1500 })),
    );
    for (let index = 0; index < 7; index += 1) {
      answer(quiz, index === 6 ? 1 : 0);
      quiz.actions.next();
    }
    quiz.actions.showParticipantPerformance("participant-1");
    show(quiz.state());
    expect(screen.getByText("Contestant 1")).toBeTruthy();
    const figures = screen.getAllByRole("definition").map((figure) => figure.textContent);
    expect(figures).toEqual([(9000).toLocaleString(), "6", "1"]);
    const recent = screen.getAllByRole("listitem").map((item) => item.textContent);
    expect(recent).toHaveLength(6);
    expect(recent[0]).toBe("Q2 · Prompt 2+1500");
    expect(recent[5]).toBe("Q7 · Prompt 7Missed");
  });

  it("says so when the participant has not attempted a question", () => {
    const quiz = launched(quizHarness(), 2);
    quiz.actions.showParticipantPerformance(quiz.state().participants[1]!.id);
    show(quiz.state());
    expect(screen.getByText("No questions attempted yet.")).toBeTruthy();
  });
});
