// The programme list of this computer: read once per window, rewritten whole on every change,
// taken again whenever another window writes it. Changes to a programme shared with a
// workspace need the right to edit it, and are dropped silently without it.
import { todayDate, currentClockTime } from "../lib/programmeTime";
import { newRecordId } from "../lib/recordId";
import { parseJson, readLocal, writeLocal } from "../lib/storage";
import {
  DEFAULT_PROGRAMME_NAME,
  programmeFields,
  type Programme,
  type ProgrammeItem,
  type ProgrammeItemDraft,
  type ProgrammeStatus,
} from "./programmeModel";
import { createItemListActions, draftFields, type ItemListActions } from "./itemListActions";
import { normaliseRunningOrders } from "./runningOrderNormalise";
import { createListeners, once } from "./storeCore";

export const PROGRAMMES_STORAGE_KEY = "koravent.programmes.v1";
export const PROGRAMME_REMOVED_EVENT = "koravent:programme-removed";

export interface ProgrammeDraft {
  name?: string;
  date?: string;
  startTime?: string;
  syncOrganisationId?: string;
  items?: readonly ProgrammeItemDraft[];
}

export interface ProgrammeActions extends ItemListActions<ProgrammeItem, ProgrammeItemDraft> {
  create(partial?: ProgrammeDraft): Programme;
  update(id: string, patch: Partial<Programme>): void;
  setStatus(id: string, status: ProgrammeStatus): void;
  remove(id: string): void;
}

export interface ProgrammeStoreDeps {
  now(): number;
  random(): number;
  canEdit(programme: Programme): boolean;
  // Where the list is kept: this window's local storage unless given (a second computer in a
  // test).
  storage?: { read(key: string): string | null; write(key: string, value: string): boolean };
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

// Programmes as this store keeps them, from anything read back (storage, the cloud sync).
export const normaliseProgrammes = (stored: unknown, newItemId: () => string): Programme[] =>
  normaliseRunningOrders(stored, { ownerField: "programmeId", newItemId, entry: programmeFields });

const hasWindow = () => typeof window !== "undefined";

export function createProgrammeStore(deps: ProgrammeStoreDeps): ProgrammeStore {
  let programmes: readonly Programme[] = EMPTY;
  const { subscribe, notify } = createListeners();
  const newItemId = () => newRecordId("itm", deps.now(), deps.random);
  const storage = deps.storage ?? { read: readLocal, write: writeLocal };

  const readStored = () =>
    normaliseProgrammes(parseJson(storage.read(PROGRAMMES_STORAGE_KEY)), newItemId);

  const ensureLoaded = once(() => {
    if (!hasWindow()) return;
    programmes = readStored();
    window.addEventListener("storage", (event) => {
      // A null key is the whole storage being cleared.
      if (event.key !== PROGRAMMES_STORAGE_KEY && event.key !== null) return;
      programmes = readStored();
      notify();
    });
    notify();
  });

  function write(next: readonly Programme[]) {
    programmes = next;
    storage.write(PROGRAMMES_STORAGE_KEY, JSON.stringify(next));
    notify();
  }

  function itemFrom(draft: ProgrammeItemDraft, programmeId: string, order: number): ProgrammeItem {
    return { id: newItemId(), programmeId, order, ...draftFields(draft) };
  }

  // Every change but create: refused silently without the right; otherwise written, with the
  // programme's change time, even when the change itself turns out to change nothing. The time
  // always moves forward: on a computer whose clock is behind, an edit stamped earlier than the
  // version it started from would lose to that version at the next sync.
  function change(id: string, apply: (programme: Programme) => Programme) {
    ensureLoaded();
    const target = programmes.find((programme) => programme.id === id);
    if (target !== undefined && !deps.canEdit(target)) return;
    if (target === undefined) return write(programmes);
    const changed = { ...apply(target), updatedAt: Math.max(deps.now(), target.updatedAt + 1) };
    write(programmes.map((programme) => (programme === target ? changed : programme)));
  }

  const itemActions = createItemListActions<ProgrammeItem, ProgrammeItemDraft, Programme>({
    change,
    newItem: itemFrom,
    newItemId,
  });

  const actions: ProgrammeActions = {
    create(partial = {}) {
      ensureLoaded();
      const now = deps.now();
      const id = newRecordId("prg", now, deps.random);
      const programme: Programme = {
        id,
        name: partial.name || DEFAULT_PROGRAMME_NAME,
        // Only an absent date or time means today and now: imported drafts are given neither.
        date: partial.date ?? todayDate(now),
        startTime: partial.startTime ?? currentClockTime(now),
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
    ...itemActions,
  };

  return {
    ensureLoaded,
    subscribe,
    getProgrammes: () => programmes,
    getProgramme: (id) => programmes.find((programme) => programme.id === id),
    replaceProgrammes(list) {
      ensureLoaded();
      write([...list]);
    },
    actions,
  };
}
