import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { questions } from "./quizTestKit";

type QuizStoreModule = typeof import("./quizStore");

// Each import after a module reset is the quiz of another window of the program; they meet over
// the real state channel, as windows do.
async function openWindow(): Promise<QuizStoreModule> {
  vi.resetModules();
  const store = await import("./quizStore");
  store.ensureQuizStarted();
  return store;
}

// Broadcast delivery is asynchronous; a few milliseconds is plenty in one process.
const settle = () => new Promise((resolve) => setTimeout(resolve, 15));

const SESSION_KEY = "koravent.account.session.v1";
const session = (email: string) =>
  JSON.stringify({ accessToken: "a", refreshToken: "r", email, organisationName: "" });

// Another window signs in or out: this window sees the storage event.
function accountChangedElsewhere(email: string | null) {
  if (email === null) localStorage.removeItem(SESSION_KEY);
  else localStorage.setItem(SESSION_KEY, session(email));
  window.dispatchEvent(
    new StorageEvent("storage", {
      key: SESSION_KEY,
      newValue: email === null ? null : session(email),
    }),
  );
}

const storedName = (key: string) =>
  (JSON.parse(localStorage.getItem(key) ?? "{}") as { name?: string }).name;

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("two windows", () => {
  it("shows an action taken in one window in the other", async () => {
    const main = await openWindow();
    const display = await openWindow();
    main.quizActions.replaceSlides(questions(3), "Harvest Quiz");
    main.quizActions.addParticipant();
    main.quizActions.startGame();
    main.quizActions.selectAnswer(2);
    await settle();
    expect(display.getQuizState()).toEqual(main.getQuizState());
    expect(display.getQuizState()).toMatchObject({ phase: "live", selectedAnswer: 2 });

    display.quizActions.lockAnswer();
    await settle();
    expect(main.getQuizState().answerLocked).toBe(true);
    expect(localStorage.getItem("koravent.quiz.signed-out.v2")).toBe(
      JSON.stringify(main.getQuizState()),
    );
  });

  it("gives a window that opens later the game of the window already running", async () => {
    const main = await openWindow();
    main.quizActions.rename("Early");
    localStorage.clear();
    const display = await openWindow();
    await settle();
    expect(display.getQuizState().name).toBe("Early");
  });

  it("moves both windows to the other account's keys when the account changes", async () => {
    const main = await openWindow();
    const display = await openWindow();
    main.quizActions.rename("Guest quiz");
    await settle();

    accountChangedElsewhere(" ABC ");
    expect(main.getQuizState().name).toBe("Sunday Quiz");
    main.quizActions.rename("Account quiz");
    await settle();
    expect(display.getQuizState().name).toBe("Account quiz");
    expect(storedName("koravent.quiz.7aigaz.v2")).toBe("Account quiz");
    expect(storedName("koravent.quiz.signed-out.v2")).toBe("Guest quiz");

    localStorage.removeItem(SESSION_KEY);
    window.dispatchEvent(new Event("koravent:account-changed"));
    expect(main.getQuizState().name).toBe("Guest quiz");
    expect(display.getQuizState().name).toBe("Guest quiz");
  });

  it("moves to the new account's keys as soon as this window stores a sign-in", async () => {
    const main = await openWindow();
    const { writeAccountSession, clearAccountSession } = await import("./accountSession");
    main.quizActions.rename("Guest quiz");
    const { result, unmount } = renderHook(() => main.useQuiz());
    onTestFinished(unmount);

    act(() =>
      writeAccountSession({
        accessToken: "a",
        refreshToken: "r",
        expiresAt: 0,
        email: "ABC",
        organisationName: "",
      }),
    );
    expect(result.current.name).toBe("Sunday Quiz");
    main.quizActions.rename("Account quiz");
    expect(storedName("koravent.quiz.7aigaz.v2")).toBe("Account quiz");

    act(() => clearAccountSession());
    expect(result.current.name).toBe("Guest quiz");
  });

  it("never ends one account's game into another account's history", async () => {
    const main = await openWindow();
    main.quizActions.replaceSlides(questions(2), "Guest game");
    main.quizActions.startGame();
    // A sign-in in this very window fires no event.
    localStorage.setItem(SESSION_KEY, session("operator@example.org"));
    main.quizActions.endGame();
    expect(localStorage.getItem("koravent.quiz-history.wzq10v.v1")).toBeNull();
    expect(localStorage.getItem("koravent.quiz-history.signed-out.v1")).toBeNull();
    expect(main.getQuizState().name).toBe("Sunday Quiz");
    expect(storedName("koravent.quiz.signed-out.v2")).toBe("Guest game");

    accountChangedElsewhere(null);
    main.quizActions.endGame();
    expect(main.quizHistory.entries().map((entry) => entry.name)).toEqual(["Guest game"]);
  });
});

describe("hooks", () => {
  it("re-renders every 250 ms and follows a sign-in made in this window", async () => {
    vi.useFakeTimers();
    const quiz = await openWindow();
    quiz.quizActions.rename("Guest quiz");
    let renders = 0;
    const { result } = renderHook(() => {
      renders += 1;
      return quiz.useQuiz();
    });
    const before = renders;
    for (let tick = 0; tick < 4; tick += 1) act(() => vi.advanceTimersByTime(250));
    expect(renders - before).toBe(4);

    localStorage.setItem(SESSION_KEY, session("abc"));
    act(() => vi.advanceTimersByTime(250));
    expect(result.current.name).toBe("Sunday Quiz");
  });

  it("lists the account's finished games and removes one", async () => {
    const quiz = await openWindow();
    const { result } = renderHook(() => quiz.useQuizHistory());
    quiz.quizActions.replaceSlides(questions(1), "First");
    quiz.quizActions.startGame();
    act(() => quiz.quizActions.endGame());
    expect(result.current.map((entry) => entry.name)).toEqual(["First"]);
    act(() => quiz.quizHistory.remove(result.current[0]!.id));
    expect(result.current).toEqual([]);
    expect(localStorage.getItem("koravent.quiz-history.signed-out.v1")).toBe("[]");
  });

  it("logs quiz events in the activity log", async () => {
    const quiz = await openWindow();
    const { getActivityLog } = await import("./activityLog");
    quiz.quizActions.replaceSlides(questions(1), "Logged");
    quiz.quizActions.clearSlides();
    expect(getActivityLog().at(-1)).toMatchObject({
      category: "quiz",
      action: "Question deck deleted",
      detail: "All questions were removed from Logged.",
    });
  });
});
