import { beforeEach, describe, expect, it } from "vitest";
import { ACCOUNT_SESSION_KEY } from "./accountSession";
import {
  quizAccountPart,
  quizChannelName,
  quizHistoryKey,
  quizStateKey,
  readQuizAccountPart,
} from "./quizKeys";

const session = (email: unknown) =>
  JSON.stringify({ accessToken: "a", refreshToken: "r", email, organisationName: "" });

describe("account part of the quiz keys", () => {
  it.each([
    ["abc", session("abc"), "7aigaz"],
    ["an e-mail with blanks and capitals", session(" ABC "), "7aigaz"],
    ["a full address", session("operator@example.org"), "wzq10v"],
    ["the same address in capitals", session("Operator@Example.ORG"), "wzq10v"],
    ["no session", null, "signed-out"],
    ["an empty e-mail", session(""), "signed-out"],
    ["an e-mail that is not text", session(42), "signed-out"],
    ["a session without e-mail", JSON.stringify({ accessToken: "a" }), "signed-out"],
    ["text that is not JSON", "{broken", "signed-out"],
    ["a JSON value that is not an object", '"abc"', "signed-out"],
  ])("%s → %s", (_name, stored, part) => {
    expect(quizAccountPart(stored)).toBe(part);
  });

  it("hashes whole UTF-16 code units, not bytes", () => {
    // "é" is one code unit (0xE9); its UTF-8 bytes would give another value.
    expect(quizAccountPart(session("é"))).not.toBe(quizAccountPart(session("Ã©")));
  });
});

describe("stored keys", () => {
  beforeEach(() => localStorage.clear());

  it("reads the stored session and names the keys after its part", () => {
    expect(readQuizAccountPart()).toBe("signed-out");
    localStorage.setItem(ACCOUNT_SESSION_KEY, session("abc"));
    const part = readQuizAccountPart();
    expect([quizStateKey(part), quizChannelName(part), quizHistoryKey(part)]).toEqual([
      "koravent.quiz.7aigaz.v2",
      "koravent-quiz-7aigaz",
      "koravent.quiz-history.7aigaz.v1",
    ]);
  });
});
