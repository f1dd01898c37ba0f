// The templates of this window: the store wired to local storage and the clock, and the hooks
// through which pages read them.
import { createTemplateStore } from "./templateEngine";
import type { Template } from "./templateModel";
import { useStartedStore } from "./useStartedStore";

export {
  LEGACY_STARTERS_REMOVED_KEY,
  TEMPLATES_SEEDED_KEY,
  TEMPLATES_STORAGE_KEY,
  type TemplateActions,
} from "./templateEngine";
export {
  DEFAULT_TEMPLATE_NAME,
  TemplateNameError,
  formatShortDate,
  templateTotalSeconds,
  type Template,
  type TemplateDraft,
  type TemplateItem,
  type TemplateItemDraft,
} from "./templateModel";

const store = createTemplateStore({
  now: () => Date.now(),
  random: () => Math.random(),
  storage: () => (typeof window === "undefined" ? undefined : window.localStorage),
  listen: (onStorage) => {
    if (typeof window === "undefined") return;
    window.addEventListener("storage", (event) => onStorage(event.key));
  },
});

export const templateStore = store.actions;
export const ensureTemplatesLoaded = (): void => store.ensureLoaded();
export const subscribeTemplates = (listener: () => void): (() => void) =>
  store.subscribe(listener);
export const getTemplates = (): readonly Template[] => store.getTemplates();

export function useTemplates(): readonly Template[] {
  return useStartedStore(subscribeTemplates, getTemplates, ensureTemplatesLoaded);
}

export function useTemplate(id: string): Template | undefined {
  return useTemplates().find((template) => template.id === id);
}
