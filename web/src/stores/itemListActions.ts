// The item changes a programme and a template share: one running order of timed items, edited
// the same way whichever list it belongs to. Each store says how its list is changed and how a
// new item is owned; the order numbers are set again after every change.
import { pacePolicyOf, renumbered, storedDuration, type PacePolicy } from "./programmeModel";

export interface ListItem {
  id: string;
  order: number;
  title: string;
  durationSeconds: number;
  notes: string;
  pacePolicy: PacePolicy;
}

export interface ListItemDraft {
  title?: string;
  durationSeconds?: number;
  notes?: string;
  pacePolicy?: PacePolicy;
}

export interface ItemListActions<Item, Draft> {
  addItem(id: string, item: Draft): void;
  updateItem(id: string, itemId: string, patch: Partial<Item>): void;
  duplicateItem(id: string, itemId: string): void;
  removeItem(id: string, itemId: string): void;
  moveItem(id: string, from: number, to: number): void;
}

export interface ItemListDeps<Item, Draft, Owner extends { items: Item[] }> {
  // The store's own change of the programme or template `id`, with its checks and its write.
  change(id: string, apply: (owner: Owner) => Owner): void;
  newItem(draft: Draft, id: string, order: number): Item;
  newItemId(): string;
}

// What a draft sets on a new item, in the order the stored item keeps its fields.
export function draftFields(draft: ListItemDraft) {
  return {
    title: draft.title ?? "",
    durationSeconds: storedDuration(draft.durationSeconds),
    notes: draft.notes ?? "",
    pacePolicy: pacePolicyOf(draft.pacePolicy),
  };
}

export function createItemListActions<
  Item extends ListItem,
  Draft,
  Owner extends { items: Item[] },
>(deps: ItemListDeps<Item, Draft, Owner>): ItemListActions<Item, Draft> {
  const changeItems = (id: string, apply: (items: Item[]) => Item[]) =>
    deps.change(id, (owner) => ({ ...owner, items: renumbered(apply(owner.items)) }));

  return {
    addItem(id, draft) {
      changeItems(id, (items) => [...items, deps.newItem(draft, id, items.length)]);
    },
    updateItem(id, itemId, patch) {
      changeItems(id, (items) =>
        items.map((item) => {
          if (item.id !== itemId) return item;
          const changed: Item = { ...item, ...patch };
          if ("durationSeconds" in patch) {
            changed.durationSeconds = storedDuration(patch.durationSeconds);
          }
          return changed;
        }),
      );
    },
    duplicateItem(id, itemId) {
      changeItems(id, (items) =>
        items.flatMap((item) =>
          item.id === itemId ? [item, { ...item, id: deps.newItemId() }] : [item],
        ),
      );
    },
    removeItem(id, itemId) {
      changeItems(id, (items) => items.filter((item) => item.id !== itemId));
    },
    moveItem(id, from, to) {
      changeItems(id, (items) => {
        if (from === to || !Number.isInteger(from) || from < 0 || from >= items.length) {
          return items;
        }
        const target = Math.min(Math.max(Math.trunc(to), 0), items.length - 1);
        const next = [...items];
        const [moved] = next.splice(from, 1);
        next.splice(target, 0, moved!);
        return next;
      });
    },
  };
}
