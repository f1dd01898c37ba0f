// Templates as stored: a named running order without date or time, reused to make programmes.
// The stored list is shaped on reading exactly as the programme list is (runningOrderNormalise).
import { textOr, type Fields } from "../lib/fieldChecks";
import type { ListItem } from "./itemListActions";
import type { PacePolicy } from "./programmeModel";

export interface TemplateItem {
  id: string;
  templateId: string;
  order: number;
  title: string;
  durationSeconds: number;
  notes: string;
  pacePolicy: PacePolicy;
}

export interface Template {
  id: string;
  name: string;
  description: string;
  createdAt: number;
  updatedAt: number;
  items: TemplateItem[];
}

export interface TemplateItemDraft {
  title?: string;
  durationSeconds?: number;
  notes?: string;
  pacePolicy?: PacePolicy;
}

export interface TemplateDraft {
  name?: string;
  description?: string;
  items?: readonly TemplateItemDraft[];
}

export const DEFAULT_TEMPLATE_NAME = "Untitled Template";

// A taken name, refused by create, update and duplicate.
export class TemplateNameError extends Error {
  constructor(name: string) {
    super(`A template named "${name}" already exists.`);
    this.name = "TemplateNameError";
  }
}

// A stored template's own fields, shaped for the pages around its items.
export function templateFields(stored: Fields, items: readonly ListItem[]): Template {
  return {
    ...stored,
    name: textOr(stored.name),
    description: textOr(stored.description),
    items,
  } as Template;
}

export function templateTotalSeconds(template: Pick<Template, "items">): number {
  return template.items.reduce((total, item) => total + Math.max(0, item.durationSeconds), 0);
}

// "Updated" lines: 7 Mar 2026; empty for an invalid instant.
export function formatShortDate(epochMs: number): string {
  const date = new Date(epochMs);
  if (!Number.isFinite(epochMs) || Number.isNaN(date.getTime())) return "";
  return date.toLocaleDateString("en-GB", { day: "numeric", month: "short", year: "numeric" });
}

interface Starter {
  name: string;
  description: string;
  items: [string, number][];
}

// Added once per profile, in this order; each goes to the front of the list.
export const starterTemplates: readonly Starter[] = [
  {
    name: "Conference Session",
    description: "A speaker-led session with audience questions.",
    items: [
      ["Welcome", 5],
      ["Opening Remarks", 10],
      ["Speaker Introduction", 5],
      ["Main Presentation", 30],
      ["Questions and Answers", 15],
      ["Closing Notes", 5],
    ],
  },
  {
    name: "Workshop or Training",
    description: "A practical learning session with activities and a break.",
    items: [
      ["Welcome and Objectives", 10],
      ["Learning Session One", 25],
      ["Practical Activity", 20],
      ["Break", 10],
      ["Learning Session Two", 25],
      ["Questions and Review", 15],
      ["Next Steps", 5],
    ],
  },
  {
    name: "Live Event",
    description: "A flexible running order for a show, ceremony or community event.",
    items: [
      ["Opening", 5],
      ["Welcome and Introduction", 10],
      ["Main Segment One", 20],
      ["Transition", 5],
      ["Main Segment Two", 20],
      ["Audience Interaction", 10],
      ["Closing", 5],
    ],
  },
];

// The earlier release's starters, removed from a profile once.
export const legacyStarterNames: readonly string[] = [
  "Sunday Service",
  "Thanksgiving Service",
  "Youth Sunday Service",
];

export function starterDraft(starter: Starter): TemplateDraft {
  return {
    name: starter.name,
    description: starter.description,
    items: starter.items.map(([title, minutes]) => ({
      title,
      durationSeconds: minutes * 60,
      notes: "",
      pacePolicy: "flexible",
    })),
  };
}
