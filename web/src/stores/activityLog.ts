// The operator's record of what happened, kept whole in local storage. Each window holds its
// own copy and takes the stored list again whenever another window writes it.
import { useSyncExternalStore } from "react";
import { csvText } from "../lib/csv";
import { randomUuid } from "../lib/randomId";
import { parseJson, readLocal, writeLocal } from "../lib/storage";
import { createListeners } from "./storeCore";

export const ACTIVITY_STORAGE_KEY = "koravent.activity.v1";
export const ACTIVITY_LOG_LIMIT = 750;

export const activityCategories = [
  "timer",
  "programme",
  "collaboration",
  "quiz",
  "system",
] as const;
export type ActivityCategory = (typeof activityCategories)[number];

export interface ActivityEntry {
  id: string;
  occurredAt: number;
  category: ActivityCategory;
  action: string;
  detail: string;
  actor: string;
}

export interface ActivityLogStore {
  log(category: ActivityCategory, action: string, detail: string, actor?: string): void;
  clear(): void;
  entries(): readonly ActivityEntry[];
  subscribe(listener: () => void): () => void;
}

const EMPTY: readonly ActivityEntry[] = Object.freeze([]);

function isActivityEntry(value: unknown): value is ActivityEntry {
  if (typeof value !== "object" || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.id === "string" &&
    typeof entry.occurredAt === "number" &&
    activityCategories.includes(entry.category as ActivityCategory) &&
    typeof entry.action === "string" &&
    typeof entry.detail === "string" &&
    typeof entry.actor === "string"
  );
}

// The valid entries of a stored text, newest 750; undefined when the text is not a JSON list.
function parseLog(text: string | null): ActivityEntry[] | undefined {
  const parsed = parseJson(text ?? "[]");
  if (!Array.isArray(parsed)) return undefined;
  return parsed.filter(isActivityEntry).slice(-ACTIVITY_LOG_LIMIT);
}

const cut = (text: string, limit: number) => text.trim().slice(0, limit);

export function createActivityLog(clock: { now(): number } = Date): ActivityLogStore {
  let entries: readonly ActivityEntry[] = EMPTY;
  let loaded = false;
  const { subscribe: addListener, notify } = createListeners();

  function load(): boolean {
    if (typeof window === "undefined") return false;
    if (loaded) return true;
    loaded = true;
    entries = parseLog(readLocal(ACTIVITY_STORAGE_KEY)) ?? EMPTY;
    window.addEventListener("storage", (event) => {
      if (event.key !== ACTIVITY_STORAGE_KEY) return;
      const next = parseLog(event.newValue);
      if (next === undefined) return;
      entries = next;
      notify();
    });
    return true;
  }

  function replace(next: readonly ActivityEntry[]) {
    entries = next;
    writeLocal(ACTIVITY_STORAGE_KEY, JSON.stringify(next));
    notify();
  }

  return {
    log(category, action, detail, actor = "Operator") {
      if (!load()) return;
      const entry: ActivityEntry = {
        id: randomUuid(),
        occurredAt: clock.now(),
        category,
        action: cut(action, 80),
        detail: cut(detail, 240),
        actor: cut(actor, 80) || "Operator",
      };
      replace([...entries, entry].slice(-ACTIVITY_LOG_LIMIT));
    },
    clear() {
      if (load()) replace([]);
    },
    entries() {
      load();
      return entries;
    },
    subscribe(listener) {
      load();
      return addListener(listener);
    },
  };
}

export const activityStore = createActivityLog();

export function logActivity(
  category: ActivityCategory,
  action: string,
  detail: string,
  actor = "Operator",
): void {
  activityStore.log(category, action, detail, actor);
}

export function clearActivityLog(): void {
  activityStore.clear();
}

export const getActivityLog = (): readonly ActivityEntry[] => activityStore.entries();
export const subscribeActivityLog = (listener: () => void) => activityStore.subscribe(listener);

export function useActivityLog(): readonly ActivityEntry[] {
  return useSyncExternalStore(subscribeActivityLog, getActivityLog, () => EMPTY);
}

// The activity export: every cell is a text, so each may get the formula apostrophe. The header
// is the 52-byte row the native Downloads save checks for.
export function activityCsv(entries: readonly ActivityEntry[] = getActivityLog()): string {
  return csvText([
    ["Date and time", "Category", "Action", "Detail", "Actor"],
    ...entries.map((entry) => [
      new Date(entry.occurredAt).toISOString(),
      entry.category,
      entry.action,
      entry.detail,
      entry.actor,
    ]),
  ]);
}
