// The stored keys a backup carries: the ten store keys, in the order a backup writes them, and
// the quiz state and history of each account. The native save accepts the same set.
import { SIGNED_OUT_PART } from "../stores/quizKeys";

export const BACKUP_STORE_KEYS = [
  "koravent.activity.v1",
  "koravent.outputs.v1",
  "koravent.programmes.v1",
  "koravent.reports.v1",
  "koravent.quiz.v1",
  "koravent.settings.v1",
  "koravent.templates.seeded.v1",
  "koravent.templates.v1",
  "koravent.theme.v1",
  "koravent.timer-rooms.v1",
] as const;

// Two of the ten hold something other than JSON: a flag and the theme's plain text.
const PLAIN_TEXT_KEYS: ReadonlySet<string> = new Set([
  "koravent.templates.seeded.v1",
  "koravent.theme.v1",
]);

const LEGACY_PREFIX = "dravemil.";
const CURRENT_PREFIX = "koravent.";

// "signed-out" or the base-36 hash of an account's e-mail (at most 2^32 - 1: 1 to 7 digits).
const ACCOUNT_PART = `(?:${SIGNED_OUT_PART}|[0-9a-z]{1,7})`;
const ACCOUNT_QUIZ_KEY = new RegExp(
  `^koravent\\.(?:quiz\\.${ACCOUNT_PART}\\.v2|quiz-history\\.${ACCOUNT_PART}\\.v1)$`,
);

export const isAccountQuizKey = (key: string): boolean => ACCOUNT_QUIZ_KEY.test(key);

export const isBackupKey = (key: string): boolean =>
  (BACKUP_STORE_KEYS as readonly string[]).includes(key) || isAccountQuizKey(key);

export const mustParseAsJson = (key: string): boolean => !PLAIN_TEXT_KEYS.has(key);

// Keys of the earlier product name are read as the current ones.
export const currentBackupKey = (key: string): string =>
  key.startsWith(LEGACY_PREFIX) ? CURRENT_PREFIX + key.slice(LEGACY_PREFIX.length) : key;

// The account quiz keys among these, in ascending name order.
export const accountQuizKeys = (keys: Iterable<string>): string[] =>
  [...new Set(keys)].filter(isAccountQuizKey).sort();
