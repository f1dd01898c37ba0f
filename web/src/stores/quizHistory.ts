// Finished games of the signed-in account, newest first. Each window reads the list when first
// asked and again when the account changes; every write starts from the stored list, so a game
// ended in one window is not lost when another window removes an entry.
import { parseJson, readLocal, writeLocal } from "../lib/storage";
import { QUIZ_LIMITS, type QuizHistoryEntry } from "./quizModel";
import { isRecord } from "./quizNormalise";
import { quizHistoryKey } from "./quizKeys";
import { createListeners } from "./storeCore";

export interface QuizHistory {
  entries(): readonly QuizHistoryEntry[];
  // Reads the list again when the account part has changed since the last read.
  refresh(): void;
  // Adds a finished game to the history of the account whose game it was.
  add(entry: QuizHistoryEntry, accountPart: string): void;
  remove(id: string): void;
  subscribe(listener: () => void): () => void;
}

const EMPTY: readonly QuizHistoryEntry[] = Object.freeze([]);

const isHistoryEntry = (value: unknown): value is QuizHistoryEntry =>
  isRecord(value) &&
  typeof value.id === "string" &&
  typeof value.name === "string" &&
  Array.isArray(value.participants) &&
  Array.isArray(value.results);

function storedHistory(accountPart: string): QuizHistoryEntry[] | undefined {
  const parsed = parseJson(readLocal(quizHistoryKey(accountPart)));
  return Array.isArray(parsed)
    ? parsed.filter(isHistoryEntry).slice(0, QUIZ_LIMITS.history)
    : undefined;
}

export function createQuizHistory(accountPart: () => string): QuizHistory {
  let loadedPart: string | undefined;
  let list: readonly QuizHistoryEntry[] = EMPTY;
  const { subscribe, notify } = createListeners();

  // True when the list was read anew.
  function follow(): boolean {
    const part = accountPart();
    if (part === loadedPart) return false;
    loadedPart = part;
    list = storedHistory(part) ?? EMPTY;
    return true;
  }

  // The stored list of an account; this window's copy when storage cannot be read.
  function current(part: string): readonly QuizHistoryEntry[] {
    return storedHistory(part) ?? (part === loadedPart ? list : EMPTY);
  }

  function write(part: string, next: readonly QuizHistoryEntry[]) {
    writeLocal(quizHistoryKey(part), JSON.stringify(next));
    if (part !== loadedPart) return;
    list = next;
    notify();
  }

  return {
    entries() {
      follow();
      return list;
    },
    refresh() {
      if (follow()) notify();
    },
    add(entry, part) {
      follow();
      write(part, [entry, ...current(part)].slice(0, QUIZ_LIMITS.history));
    },
    remove(id) {
      follow();
      const part = loadedPart!;
      const before = current(part);
      const next = before.filter((entry) => entry.id !== id);
      if (next.length !== before.length) write(part, next);
    },
    subscribe,
  };
}
