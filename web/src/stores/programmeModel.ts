// Programmes as stored: a dated running order of timed items. The stored list is shaped on
// reading (runningOrderNormalise), so a restored or older list can never break a page.
import { isFiniteNumber, isOneOf, isText, textOr, type Fields } from "../lib/fieldChecks";
import type { ListItem } from "./itemListActions";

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

// A stored programme's own fields, shaped for the pages around its items.
export function programmeFields(stored: Fields, items: readonly ListItem[]): Programme {
  const programme = {
    ...stored,
    name: textOr(stored.name),
    date: textOr(stored.date),
    startTime: textOr(stored.startTime),
    autoStart: stored.autoStart === true,
    autoStop: stored.autoStop === true,
    status: isOneOf(programmeStatuses, stored.status) ? stored.status : "draft",
    // Change times are compared and counted on; anything else reads as the epoch.
    createdAt: isFiniteNumber(stored.createdAt) ? stored.createdAt : 0,
    updatedAt: isFiniteNumber(stored.updatedAt) ? stored.updatedAt : 0,
    items,
  } as Programme;
  if (!isText(stored.syncOrganisationId) || stored.syncOrganisationId === "") {
    delete programme.syncOrganisationId;
  }
  return programme;
}
