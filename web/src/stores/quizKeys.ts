// Quiz data belongs to the signed-in account: its storage keys and channel carry a short part
// derived from the account's e-mail, so two operators on one computer never share a game.
import { fnv1a32 } from "../lib/fnv1a";
import { parseJson, readLocal } from "../lib/storage";
import { ACCOUNT_SESSION_KEY } from "./accountSession";

export const SIGNED_OUT_PART = "signed-out";

// The account part of a stored session text: "signed-out" unless it holds a non-empty e-mail.
export function quizAccountPart(storedSession: string | null): string {
  const session = parseJson(storedSession);
  const email =
    typeof session === "object" && session !== null
      ? (session as Record<string, unknown>).email
      : undefined;
  if (typeof email !== "string" || email === "") return SIGNED_OUT_PART;
  return fnv1a32(email.trim().toLowerCase()).toString(36);
}

export const readQuizAccountPart = (): string => quizAccountPart(readLocal(ACCOUNT_SESSION_KEY));

export const quizStateKey = (part: string) => `koravent.quiz.${part}.v2`;
// Whether a storage key holds the quiz state of some account.
export const isQuizStateKey = (key: string): boolean => /^koravent\.quiz\.[^.]+\.v2$/.test(key);
export const quizChannelName = (part: string) => `koravent-quiz-${part}`;
export const quizHistoryKey = (part: string) => `koravent.quiz-history.${part}.v1`;
