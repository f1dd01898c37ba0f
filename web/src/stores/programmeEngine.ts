// The programme list of this computer: read once per window, rewritten whole on every change,
// taken again whenever another window writes it. Changes to a programme shared with a
// workspace need the right to edit it, and are dropped silently without it.
import { todayDate, currentClockTime } from "../lib/programmeTime";
import { newRecordId } from "../lib/recordId";
import { parseJson, readLocal, writeLocal } from "../lib/storage";
import {
  DEFAULT_PROGRAMME_NAME,
  normaliseProgrammes,
  pacePolicyOf,
  renumbered,
  storedDuration,
  type Programme,
  type ProgrammeItem,
  type ProgrammeItemDraft,
  type ProgrammeStatus,
} from "./programmeModel";

export const PROGRAMMES_STORAGE_KEY = "koravent.programmes.v1";
export const PROGRAMME_REMOVED_EVENT = "koravent:programme-removed";

export interface ProgrammeDraft {
  name?: string;
  date?: string;
  startTime?: string;
  syncOrganisationId?: string;
  items?: readonly ProgrammeItemDraft[];
}

export interface ProgrammeActions {
  create(partial?: ProgrammeDraft): Programme;
  update(id: string, patch: Partial<Programme>): void;
  setStatus(id: string, status: ProgrammeStatus): void;
  remove(id: string): void;
  addItem(id: string, item: ProgrammeItemDraft): void;
  updateItem(id: string, itemId: string, patch: Partial<ProgrammeItem>): void;
  duplicateItem(id: string, itemId: string): void;
  removeItem(id: string, itemId: string): void;
  moveItem(id: string, from: number, to: number): void;
}

export interface ProgrammeStoreDeps {
  now(): number;
  random(): number;
  canEdit(programme: Programme): boolean;
}

export interface ProgrammeStore {
  ensureLoaded(): void;
  subscribe(listener: () => void): () => void;
  getProgrammes(): readonly Programme[];
  getProgramme(id: string): Programme | undefined;
  replaceProgrammes(list: readonly Programme[]): void;
  actions: ProgrammeActions;
}

const EMPTY: readonly Programme[] = Object.freeze([]);
const hasWindow = () => typeof window !== "undefined";
const readStored = () => normaliseProgrammes(parseJson(readLocal(PROGRAMMES_STORAGE_KEY)));

export function createProgrammeStore(deps: ProgrammeStoreDeps): ProgrammeStore {
  let programmes: readonly Programme[] = EMPTY;
  let loaded = false;
  const listeners = new Set<() => void>();

  const notify = () => listeners.forEach((listener) => listener());

  function ensureLoaded() {
    if (loaded) return;
    loaded = true;
    if (!hasWindow()) return;
    programmes = readStored();
    window.addEventListener("storage", (event) => {
      // A null key is the whole storage being cleared.
      if (event.key !== PROGRAMMES_STORAGE_KEY && event.key !== null) return;
      programmes = readStored();
      notify();
    });
    notify();
  }

  function write(next: readonly Programme[]) {
    programmes = next;
    writeLocal(PROGRAMMES_STORAGE_KEY, JSON.stringify(next));
    notify();
  }

  const newItemId = () => newRecordId("itm", deps.now(), deps.random);

  function itemFrom(draft: ProgrammeItemDraft, programmeId: string, order: number): ProgrammeItem {
    return {
      id: newItemId(),
      programmeId,
      order,
      title: draft.title ?? "",
      durationSeconds: storedDuration(draft.durationSeconds),
      notes: draft.notes ?? "",
      pacePolicy: pacePolicyOf(draft.pacePolicy),
    };
  }

  // Every change but create: refused silently without the right; otherwise written, with the
  // programme's change time, even when the change itself turns out to change nothing.
  function change(id: string, apply: (programme: Programme) => Programme) {
    ensureLoaded();
    const target = programmes.find((programme) => programme.id === id);
    if (target !== undefined && !deps.canEdit(target)) return;
    if (target === undefined) return write(programmes);
    const changed = { ...apply(target), updatedAt: deps.now() };
    write(programmes.map((programme) => (programme === target ? changed : programme)));
  }

  const changeItems = (id: string, apply: (items: ProgrammeItem[]) => ProgrammeItem[]) =>
    change(id, (programme) => ({ ...programme, items: renumbered(apply(programme.items)) }));

  const actions: ProgrammeActions = {
    create(partial = {}) {
      ensureLoaded();
      const now = deps.now();
      const id = newRecordId("prg", now, deps.random);
      const programme: Programme = {
        id,
        name: partial.name || DEFAULT_PROGRAMME_NAME,
        date: partial.date || todayDate(now),
        startTime: partial.startTime || currentClockTime(now),
        autoStart: false,
        autoStop: false,
        status: "draft",
        createdAt: now,
        updatedAt: now,
        items: (partial.items ?? []).map((draft, order) => itemFrom(draft, id, order)),
      };
      if (partial.syncOrganisationId) programme.syncOrganisationId = partial.syncOrganisationId;
      write([programme, ...programmes]);
      return programme;
    },
    update(id, patch) {
      change(id, (programme) => ({ ...programme, ...patch }));
    },
    setStatus(id, status) {
      change(id, (programme) => ({ ...programme, status }));
    },
    remove(id) {
      ensureLoaded();
      const target = programmes.find((programme) => programme.id === id);
      if (target === undefined || !deps.canEdit(target)) return;
      if (hasWindow()) {
        window.dispatchEvent(new CustomEvent(PROGRAMME_REMOVED_EVENT, { detail: target }));
      }
      write(programmes.filter((programme) => programme.id !== id));
    },
    addItem(id, draft) {
      changeItems(id, (items) => [...items, itemFrom(draft, id, items.length)]);
    },
    updateItem(id, itemId, patch) {
      changeItems(id, (items) =>
        items.map((item) => {
          if (item.id !== itemId) return item;
          const changed = { ...item, ...patch };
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
          item.id === itemId ? [item, { ...item, id: newItemId() }] : [item],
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

  return {
    ensureLoaded,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getProgrammes: () => programmes,
    getProgramme: (id) => programmes.find((programme) => programme.id === id),
    replaceProgrammes(list) {
      ensureLoaded();
      write([...list]);
    },
    actions,
  };
}
