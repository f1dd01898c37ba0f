// Programmes as stored: a dated running order of timed items. The stored list is shaped on
// reading, so a restored or older list can never break a page that renders it.

export const programmeStatuses = ["draft", "ready", "completed"] as const;
export type ProgrammeStatus = (typeof programmeStatuses)[number];

export const pacePolicies = ["protected", "flexible", "optional"] as const;
export type PacePolicy = (typeof pacePolicies)[number];

export interface ProgrammeItem {
  id: string;
  programmeId: string;
  order: number;
  title: string;
  durationSeconds: number;
  notes: string;
  pacePolicy: PacePolicy;
  proPresenterMacroId?: string;
}

export interface Programme {
  id: string;
  name: string;
  date: string;
  startTime: string;
  autoStart: boolean;
  autoStop: boolean;
  status: ProgrammeStatus;
  createdAt: number;
  updatedAt: number;
  syncOrganisationId?: string;
  items: ProgrammeItem[];
}

// What callers hand in for a new item; the store gives it its id, owner and place.
export interface ProgrammeItemDraft {
  title?: string;
  durationSeconds?: number;
  notes?: string;
  pacePolicy?: PacePolicy;
}

export const DEFAULT_PROGRAMME_NAME = "Untitled Programme";

// Whole seconds, at least 0, as the store keeps every duration it sets.
export function storedDuration(seconds: unknown): number {
  return typeof seconds === "number" && Number.isFinite(seconds)
    ? Math.max(0, Math.round(seconds))
    : 0;
}

export function pacePolicyOf(value: unknown): PacePolicy {
  return pacePolicies.includes(value as PacePolicy) ? (value as PacePolicy) : "flexible";
}

export function programmeTotalSeconds(programme: Pick<Programme, "items">): number {
  return programme.items.reduce((total, item) => total + Math.max(0, item.durationSeconds), 0);
}

export const renumbered = <Item extends { order: number }>(items: readonly Item[]): Item[] =>
  items.map((item, order) => (item.order === order ? item : { ...item, order }));

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function normaliseItem(value: Record<string, unknown>, programmeId: string): ProgrammeItem {
  const item = {
    ...value,
    id: text(value.id),
    programmeId: typeof value.programmeId === "string" ? value.programmeId : programmeId,
    title: text(value.title),
    durationSeconds: storedDuration(value.durationSeconds),
    notes: text(value.notes),
    pacePolicy: pacePolicyOf(value.pacePolicy),
  } as ProgrammeItem;
  if (typeof value.proPresenterMacroId !== "string") delete item.proPresenterMacroId;
  return item;
}

function normaliseProgramme(value: Record<string, unknown>): Programme {
  const id = value.id as string;
  const programme = {
    ...value,
    name: text(value.name),
    date: text(value.date),
    startTime: text(value.startTime),
    autoStart: value.autoStart === true,
    autoStop: value.autoStop === true,
    status: programmeStatuses.includes(value.status as ProgrammeStatus)
      ? (value.status as ProgrammeStatus)
      : "draft",
    items: renumbered(
      (value.items as unknown[]).filter(isRecord).map((item) => normaliseItem(item, id)),
    ),
  } as Programme;
  if (typeof value.syncOrganisationId !== "string" || value.syncOrganisationId === "") {
    delete programme.syncOrganisationId;
  }
  return programme;
}

// The stored list shaped for the pages: entries without a text id or an item list are
// dropped; anything that is not a list reads as an empty list.
export function normaliseProgrammes(stored: unknown): Programme[] {
  if (!Array.isArray(stored)) return [];
  return stored
    .filter(
      (entry): entry is Record<string, unknown> =>
        isRecord(entry) && typeof entry.id === "string" && Array.isArray(entry.items),
    )
    .map(normaliseProgramme);
}
