import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "../../router";
import { quizStateKey } from "../../stores/quizKeys";
import type { QuizState } from "../../stores/quizModel";
import {
  answer,
  launched,
  question,
  questions,
  quizHarness,
  withDeck,
} from "../../stores/quizTestKit";

// The quiz as another window leaves it: stored and announced by a storage event, which the
// page's store takes whether it has started or starts later. Each stamp is later than the last.
let shown = 0;
function storeQuiz(quiz: QuizState) {
  const key = quizStateKey("signed-out");
  const text = JSON.stringify({
    ...quiz,
    updatedAt: Date.now() + 1e9 * (shown += 1),
  });
  localStorage.setItem(key, text);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: text }));
}

async function openPage(quiz: QuizState) {
  storeQuiz(quiz);
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: ["/quiz"] }),
  });
  render(<RouterProvider router={router} />);
  await screen.findByRole("heading", { name: "Question timer" });
}

// As the browser rules it: a control is disabled by itself or by a disabled fieldset round it
// (which this test document does not apply on its own).
const isDisabled = (control: HTMLButtonElement | HTMLInputElement | HTMLSelectElement) =>
  control.disabled || control.closest("fieldset")?.disabled === true;
const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });
const section = (name: string) => screen.getByRole("region", { name });

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal(
    "confirm",
    vi.fn(() => true),
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("pre-game review", () => {
  it("holds Launch quiz while an answer key is unconfirmed, and launches once one is marked", async () => {
    const deck = [question(1), question(2, { answerConfirmed: false, correctIndex: 0 })];
    await openPage(withDeck(quizHarness(), 2, deck).state());

    fireEvent.click(button("Review and start"));
    const review = screen.getByRole("dialog", { name: "Pre-game review" });
    const content = within(review).getByText("Question content").closest("li")!;
    expect(content.dataset.ready).toBe("false");
    expect(within(review).getByText("Fix the items marked above before starting.")).toBeTruthy();
    expect(
      within(review).getByRole<HTMLButtonElement>("button", {
        name: "Launch quiz",
      }).disabled,
    ).toBe(true);
    fireEvent.click(within(review).getByRole("button", { name: "Continue editing" }));

    fireEvent.click(within(section("Question deck")).getByRole("button", { name: "Question 2" }));
    expect(
      screen.getByText(
        "Correct answer missing — select the correct choice before starting the quiz.",
      ),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole("radio", { name: "Correct answer B" }));

    fireEvent.click(button("Review and start"));
    const ready = screen.getByRole("dialog", { name: "Pre-game review" });
    expect(within(ready).queryByText("Fix the items marked above before starting.")).toBeNull();
    fireEvent.click(within(ready).getByRole("button", { name: "Launch quiz" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await screen.findByText("Quiz is live")).toBeTruthy();
  });
});

describe("live control", () => {
  it("offers one pass after a wrong answer and none after the passed attempt also misses", async () => {
    const quiz = launched(quizHarness(), 3);
    answer(quiz, 2);
    await openPage(quiz.state());

    const control = section("Live control");
    expect(within(control).getByText("Incorrect · Correct answer: A")).toBeTruthy();
    const pass = within(control).getByRole<HTMLSelectElement>("combobox", {
      name: "Pass question to…",
    });
    expect([...pass.options].map((option) => option.text)).toEqual([
      "Pass question to…",
      "Contestant 2",
      "Contestant 3",
    ]);
    fireEvent.change(pass, {
      target: { value: quiz.state().participants[2]!.id },
    });
    expect(
      within(control).getByText(/^Passed Question 1 of 5 · Playing for Contestant 3$/),
    ).toBeTruthy();

    fireEvent.click(within(control).getByRole("button", { name: /^B/ }));
    fireEvent.click(within(control).getByRole("button", { name: "Lock final answer" }));
    fireEvent.click(within(control).getByRole("button", { name: "Reveal correct answer" }));
    expect(within(control).getByText("Incorrect · Correct answer: A")).toBeTruthy();
    expect(within(control).queryByRole("combobox", { name: "Pass question to…" })).toBeNull();
  });

  it("disables the deck, import, media, participants and settings while live, not the play", async () => {
    await openPage(launched(quizHarness(), 2).state());

    for (const name of [
      "Import questions",
      "Add image or video",
      "Add question",
      "Add contestant",
      "Delete questions",
    ])
      expect(isDisabled(button(name)), name).toBe(true);
    const setup = section("Game setup");
    expect(
      isDisabled(
        within(setup).getByRole<HTMLInputElement>("textbox", {
          name: "Participant 1 name",
        }),
      ),
    ).toBe(true);
    expect(
      isDisabled(
        within(section("Question deck")).getByRole<HTMLInputElement>("textbox", {
          name: "Quiz name",
        }),
      ),
    ).toBe(true);

    const control = section("Live control");
    expect(
      isDisabled(
        within(control).getByRole<HTMLSelectElement>("combobox", {
          name: "Active participant",
        }),
      ),
    ).toBe(false);
    expect(
      isDisabled(within(control).getByRole<HTMLButtonElement>("button", { name: "Start" })),
    ).toBe(false);
    expect(isDisabled(button("Show leaderboard on stage"))).toBe(false);
    fireEvent.click(button("Show leaderboard on stage"));
    expect(button("Return stage display to question")).toBeTruthy();
  });

  it("disables Random question once every question is used", async () => {
    const quiz = withDeck(quizHarness(), 1, questions(2));
    quiz.actions.configure("individual", "random");
    quiz.actions.startGame();
    answer(quiz, 0);
    await openPage(quiz.state());
    expect(button("Random question").disabled).toBe(false);
    cleanup();

    quiz.actions.selectRandomUnused();
    answer(quiz, 0);
    await openPage(quiz.state());
    expect(button("Random question").disabled).toBe(true);
  });
});

describe("deck editor", () => {
  it.each([
    [
      "Time",
      { durationSeconds: 25 },
      "25s",
      ["15s", "20s", "25s", "30s", "45s", "60s", "90s", "120s"],
    ],
    ["Time", { durationSeconds: 30 }, "30s", ["15s", "20s", "30s", "45s", "60s", "90s", "120s"]],
    [
      "Points",
      { points: 250 },
      "250",
      ["100", "200", "250", "300", "500", "1,000", "2,000", "5,000"],
    ],
  ])("shows a %s of %o as the selected choice among %s", async (label, fields, shown, all) => {
    await openPage(withDeck(quizHarness(), 1, [question(1, fields)]).state());
    const select = within(section("Question deck")).getByRole<HTMLSelectElement>("combobox", {
      name: label,
    });
    expect(select.selectedOptions[0]!.text).toBe(shown);
    expect([...select.options].map((option) => option.text)).toEqual(all);
  });

  it("keeps the answer on its option when another is removed, and asks again when it goes", async () => {
    await openPage(withDeck(quizHarness(), 1, [question(1, { correctIndex: 2 })]).state());
    const deck = section("Question deck");
    fireEvent.click(within(deck).getByRole("button", { name: "Remove option A" }));
    expect(
      within(deck).getByRole<HTMLInputElement>("radio", {
        name: "Correct answer B",
      }).checked,
    ).toBe(true);
    fireEvent.click(within(deck).getByRole("button", { name: "Remove option B" }));
    expect(
      within(deck)
        .getAllByRole<HTMLInputElement>("radio")
        .some((radio) => radio.checked),
    ).toBe(false);
    expect(within(deck).getByText(/^Correct answer missing/)).toBeTruthy();
  });
});
