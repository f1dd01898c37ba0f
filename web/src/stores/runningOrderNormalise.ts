// Programmes and templates as read back from storage. Both are lists of running orders written
// whole, and both are shaped the same way on reading, so a restored, older or damaged list can
// never break a page that renders it: entries that are not running orders are dropped, and
// every item kept has the fields of its kind.
import { isRecord, isText, textOr, type Fields } from "../lib/fieldChecks";
import type { ListItem } from "./itemListActions";
import { pacePolicyOf, storedDuration } from "./programmeModel";

export type StoredEntry = Fields & { id: string; items: unknown[] };
export type ShapedItem = Fields & ListItem;

export interface RunningOrderShape<Entry> {
  // The item field that names its programme or template.
  ownerField: "programmeId" | "templateId";
  // Items stored without an id get a fresh one: items sharing the empty id would be edited
  // together.
  newItemId(): string;
  // The entry's own fields, around its items already shaped.
  entry(stored: StoredEntry, items: ShapedItem[]): Entry;
}

const isStoredEntry = (value: unknown): value is StoredEntry =>
  isRecord(value) && isText(value.id) && Array.isArray(value.items);

function normaliseItem(
  value: Fields,
  ownerId: string,
  order: number,
  shape: RunningOrderShape<unknown>,
): ShapedItem {
  const item: ShapedItem = {
    ...value,
    id: isText(value.id) && value.id !== "" ? value.id : shape.newItemId(),
    [shape.ownerField]: textOr(value[shape.ownerField], ownerId),
    order,
    title: textOr(value.title),
    durationSeconds: storedDuration(value.durationSeconds),
    notes: textOr(value.notes),
    pacePolicy: pacePolicyOf(value.pacePolicy),
  };
  if (!isText(value.proPresenterMacroId)) delete item.proPresenterMacroId;
  return item;
}

// Anything that is not a list reads as an empty list.
export function normaliseRunningOrders<Entry>(
  stored: unknown,
  shape: RunningOrderShape<Entry>,
): Entry[] {
  if (!Array.isArray(stored)) return [];
  return stored.filter(isStoredEntry).map((entry) =>
    shape.entry(
      entry,
      entry.items
        .filter(isRecord)
        .map((item, order) => normaliseItem(item, entry.id, order, shape)),
    ),
  );
}
