// The templates of this computer: read once per window, rewritten whole on every change, taken
// again whenever another window writes them. No two templates share a name (trimmed, any case).
// The starters are added once per profile and the earlier release's starters removed once.
import { newRecordId } from "../lib/recordId";
import { parseJson } from "../lib/storage";
import { createItemListActions, draftFields, type ItemListActions } from "./itemListActions";
import { normaliseRunningOrders } from "./runningOrderNormalise";
import {
  DEFAULT_TEMPLATE_NAME,
  TemplateNameError,
  legacyStarterNames,
  starterDraft,
  starterTemplates,
  templateFields,
  type Template,
  type TemplateDraft,
  type TemplateItem,
  type TemplateItemDraft,
} from "./templateModel";
import { createListeners, once } from "./storeCore";

export const TEMPLATES_STORAGE_KEY = "koravent.templates.v1";
export const TEMPLATES_SEEDED_KEY = "koravent.templates.seeded.v2";
export const LEGACY_STARTERS_REMOVED_KEY = "koravent.templates.legacy-starters-removed.v2";

// Local storage as it is: each call may throw when the profile forbids storage.
export interface TemplateStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface TemplateStoreDeps {
  now(): number;
  random(): number;
  storage(): TemplateStorage | undefined;
  // Storage events of other windows; absent outside a window.
  listen?(onStorage: (key: string | null) => void): void;
}

export interface TemplateActions extends ItemListActions<TemplateItem, TemplateItemDraft> {
  isNameTaken(name: string, exceptId?: string): boolean;
  nameError(name: string, exceptId?: string): string | undefined;
  suggestName(base: string): string;
  create(partial?: TemplateDraft): Template;
  update(id: string, patch: Partial<Omit<Template, "id">>): void;
  duplicate(id: string, name?: string): Template | undefined;
  remove(id: string): void;
}

export interface TemplateStore {
  ensureLoaded(): void;
  subscribe(listener: () => void): () => void;
  getTemplates(): readonly Template[];
  actions: TemplateActions;
}

const EMPTY: readonly Template[] = Object.freeze([]);
const nameKey = (name: string) => name.trim().toLowerCase();

export function createTemplateStore(deps: TemplateStoreDeps): TemplateStore {
  let templates: readonly Template[] = EMPTY;
  const { subscribe, notify } = createListeners();

  function tryRead(key: string): string | null {
    try {
      return deps.storage()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  }

  function tryWrite(key: string, value: string) {
    try {
      deps.storage()?.setItem(key, value);
    } catch {
      // The list stays in memory for this window.
    }
  }

  const newItemId = () => newRecordId("tit", deps.now(), deps.random);

  const readStored = (): readonly Template[] =>
    normaliseRunningOrders(parseJson(tryRead(TEMPLATES_STORAGE_KEY)), {
      ownerField: "templateId",
      newItemId,
      entry: templateFields,
    });

  function write(next: readonly Template[], notifyAfter = true) {
    templates = next;
    tryWrite(TEMPLATES_STORAGE_KEY, JSON.stringify(next));
    if (notifyAfter) notify();
  }

  function removeLegacyStarters() {
    try {
      const storage = deps.storage();
      if (storage === undefined || storage.getItem(LEGACY_STARTERS_REMOVED_KEY) === "1") return;
      const kept = templates.filter((template) => !legacyStarterNames.includes(template.name));
      if (kept.length !== templates.length) {
        templates = kept;
        storage.setItem(TEMPLATES_STORAGE_KEY, JSON.stringify(kept));
      }
      storage.setItem(LEGACY_STARTERS_REMOVED_KEY, "1");
    } catch {
      // Tried again at the next load.
    }
  }

  function seedStarters() {
    let seeded: string | null;
    try {
      const storage = deps.storage();
      if (storage === undefined) return;
      seeded = storage.getItem(TEMPLATES_SEEDED_KEY);
    } catch {
      return;
    }
    if (seeded === "1") return;
    for (const starter of starterTemplates) {
      if (!isNameTaken(starter.name)) insert(starterDraft(starter), false);
    }
    tryWrite(TEMPLATES_SEEDED_KEY, "1");
  }

  const ensureLoaded = once(() => {
    templates = readStored();
    deps.listen?.((key) => {
      if (key !== TEMPLATES_STORAGE_KEY && key !== null) return;
      templates = readStored();
      notify();
    });
    removeLegacyStarters();
    seedStarters();
    notify();
  });

  function isNameTaken(name: string, exceptId?: string): boolean {
    const key = nameKey(name);
    if (key === "") return false;
    return templates.some((template) => template.id !== exceptId && nameKey(template.name) === key);
  }

  function nameError(name: string, exceptId?: string): string | undefined {
    const trimmed = name.trim();
    if (trimmed === "") return "Template name is required.";
    if (isNameTaken(trimmed, exceptId)) return new TemplateNameError(trimmed).message;
    return undefined;
  }

  function suggestName(base: string): string {
    const start = base.trim() || DEFAULT_TEMPLATE_NAME;
    let name = start;
    for (let n = 2; isNameTaken(name); n += 1) name = `${start} ${n}`;
    return name;
  }

  function itemFrom(draft: TemplateItemDraft, templateId: string, order: number): TemplateItem {
    return { id: newItemId(), templateId, order, ...draftFields(draft) };
  }

  function insert(partial: TemplateDraft, notifyAfter: boolean): Template {
    const name = partial.name?.trim() || DEFAULT_TEMPLATE_NAME;
    if (isNameTaken(name)) throw new TemplateNameError(name);
    const now = deps.now();
    const id = newRecordId("tpl", now, deps.random);
    const template: Template = {
      id,
      name,
      description: partial.description ?? "",
      createdAt: now,
      updatedAt: now,
      items: (partial.items ?? []).map((draft, order) => itemFrom(draft, id, order)),
    };
    write([template, ...templates], notifyAfter);
    return template;
  }

  function change(id: string, apply: (template: Template) => Template) {
    ensureLoaded();
    const target = templates.find((template) => template.id === id);
    if (target === undefined) return;
    const changed = { ...apply(target), updatedAt: deps.now() };
    write(templates.map((template) => (template === target ? changed : template)));
  }

  const itemActions = createItemListActions<TemplateItem, TemplateItemDraft, Template>({
    change,
    newItem: itemFrom,
    newItemId,
  });

  const actions: TemplateActions = {
    isNameTaken: (name, exceptId) => (ensureLoaded(), isNameTaken(name, exceptId)),
    nameError: (name, exceptId) => (ensureLoaded(), nameError(name, exceptId)),
    suggestName: (base) => (ensureLoaded(), suggestName(base)),
    create(partial = {}) {
      ensureLoaded();
      return insert(partial, true);
    },
    update(id, patch) {
      ensureLoaded();
      const next = { ...patch };
      if (typeof next.name === "string") {
        next.name = next.name.trim();
        if (isNameTaken(next.name, id)) throw new TemplateNameError(next.name);
      }
      change(id, (template) => ({ ...template, ...next }));
    },
    duplicate(id, name) {
      ensureLoaded();
      const source = templates.find((template) => template.id === id);
      if (source === undefined) return undefined;
      return insert(
        {
          name: name ?? suggestName(`${source.name} Copy`),
          description: source.description,
          items: source.items.map(({ title, durationSeconds, notes, pacePolicy }) => ({
            title,
            durationSeconds,
            notes,
            pacePolicy,
          })),
        },
        true,
      );
    },
    remove(id) {
      ensureLoaded();
      write(templates.filter((template) => template.id !== id));
    },
    ...itemActions,
  };

  return {
    ensureLoaded,
    subscribe,
    getTemplates: () => templates,
    actions,
  };
}
