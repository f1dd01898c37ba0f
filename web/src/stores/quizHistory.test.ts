import { beforeEach, describe, expect, it, vi } from "vitest";
import { refuseStorageWrites } from "../test/storage";
import { createQuizHistory } from "./quizHistory";
import type { QuizHistoryEntry } from "./quizModel";

const entry = (id: string): QuizHistoryEntry => ({
  id,
  name: `Quiz ${id}`,
  participantType: "individual",
  startedAt: 1,
  endedAt: 2,
  participants: [],
  results: [],
});

const KEY_A = "koravent.quiz-history.aaa.v1";
const KEY_B = "koravent.quiz-history.bbb.v1";
const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null") as unknown;

let part = "aaa";
beforeEach(() => {
  localStorage.clear();
  part = "aaa";
});

describe("quiz history", () => {
  it.each([
    ["a list", JSON.stringify([entry("1"), entry("2")]), ["1", "2"]],
    [
      "a list with broken entries",
      JSON.stringify([entry("1"), { id: "2", name: "x" }, { ...entry("3"), name: 3 }, null]),
      ["1"],
    ],
    ["an object", JSON.stringify({ id: "1" }), []],
    ["text that is not JSON", "[{", []],
    ["nothing", null, []],
  ])("reads %s", (_name, text, ids) => {
    if (text !== null) localStorage.setItem(KEY_A, text);
    expect(
      createQuizHistory(() => part)
        .entries()
        .map((e) => e.id),
    ).toEqual(ids);
  });

  it("adds newest first and removes one entry, notifying each time", () => {
    const history = createQuizHistory(() => part);
    const listener = vi.fn();
    history.subscribe(listener);
    history.add(entry("1"), "aaa");
    history.add(entry("2"), "aaa");
    history.remove("1");
    history.remove("unknown");
    expect(history.entries().map((e) => e.id)).toEqual(["2"]);
    expect(stored(KEY_A)).toEqual([entry("2")]);
    expect(listener).toHaveBeenCalledTimes(3);
  });

  it("keeps a game that another window ended when this one writes", () => {
    const history = createQuizHistory(() => part);
    history.add(entry("mine"), "aaa");
    localStorage.setItem(KEY_A, JSON.stringify([entry("theirs"), entry("mine")]));
    history.add(entry("new"), "aaa");
    expect(history.entries().map((e) => e.id)).toEqual(["new", "theirs", "mine"]);
  });

  it("keeps the list in memory when storage refuses the write", () => {
    refuseStorageWrites();
    const history = createQuizHistory(() => part);
    history.add(entry("1"), "aaa");
    history.add(entry("2"), "aaa");
    expect(history.entries().map((e) => e.id)).toEqual(["2", "1"]);
    expect(localStorage.getItem(KEY_A)).toBeNull();
  });

  it("follows the account and writes a game into its own account's list", () => {
    localStorage.setItem(KEY_B, JSON.stringify([entry("b1")]));
    const history = createQuizHistory(() => part);
    const listener = vi.fn();
    history.subscribe(listener);
    history.add(entry("a1"), "aaa");
    part = "bbb";
    history.refresh();
    expect(listener).toHaveBeenCalledTimes(2);
    expect(history.entries().map((e) => e.id)).toEqual(["b1"]);
    history.add(entry("a2"), "aaa");
    expect(history.entries().map((e) => e.id)).toEqual(["b1"]);
    expect(stored(KEY_A)).toEqual([entry("a2"), entry("a1")]);
  });
});
