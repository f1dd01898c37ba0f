// Field checks for records read back from storage or taken from another window: a stored value
// may come from an older release, a restored backup or a hand edit, and a page must never
// render a value of the wrong kind.

export type Fields = Record<string, unknown>;

export const isRecord = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export const isText = (value: unknown): value is string => typeof value === "string";

export const isFiniteNumber = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export const isFiniteOrNull = (value: unknown): value is number | null =>
  value === null || isFiniteNumber(value);

export const isTextOrNull = (value: unknown): value is string | null =>
  value === null || isText(value);

export const isOneOf = <T extends string>(list: readonly T[], value: unknown): value is T =>
  list.includes(value as T);

// The text itself, or the fallback for anything that is not text.
export const textOr = (value: unknown, fallback = ""): string => (isText(value) ? value : fallback);
