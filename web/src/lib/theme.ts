import { useSyncExternalStore } from "react";

// The operator's light or dark look for the operator windows. One choice per window, read
// from storage at first use; windows do not tell each other (another window picks a change up
// when it loads again). Display windows style themselves and never use this.

export type ThemeChoice = "system" | "light" | "dark";

export const THEME_STORAGE_KEY = "koravent.theme.v1";
const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

let currentChoice: ThemeChoice = "system";
let storedChoiceRead = false;
const listeners = new Set<() => void>();

function isThemeChoice(value: unknown): value is ThemeChoice {
  return value === "system" || value === "light" || value === "dark";
}

function hasWindow(): boolean {
  return typeof window !== "undefined";
}

function readStoredChoice(): void {
  if (storedChoiceRead || !hasWindow()) return;
  storedChoiceRead = true;
  let stored: string | null = null;
  try {
    stored = window.localStorage.getItem(THEME_STORAGE_KEY);
  } catch {
    // Storage disabled: the default stands.
  }
  if (isThemeChoice(stored)) currentChoice = stored;
}

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(DARK_SCHEME_QUERY).matches;
}

function applyTheme(): void {
  if (!hasWindow()) return;
  readStoredChoice();
  const dark = currentChoice === "dark" || (currentChoice === "system" && systemPrefersDark());
  const root = document.documentElement;
  root.classList.toggle("dark", dark);
  root.style.colorScheme = dark ? "dark" : "light";
}

function notify(): void {
  for (const listener of listeners) listener();
}

// Applies the stored choice and, while the page lives, follows the operating system's colour
// scheme whenever the choice is "system". Returns the function that stops following.
export function watchTheme(): () => void {
  if (!hasWindow()) return () => {};
  applyTheme();
  if (typeof window.matchMedia !== "function") return () => {};
  const query = window.matchMedia(DARK_SCHEME_QUERY);
  const onSchemeChange = () => {
    if (currentChoice === "system") applyTheme();
  };
  query.addEventListener("change", onSchemeChange);
  return () => query.removeEventListener("change", onSchemeChange);
}

export function setThemeChoice(choice: ThemeChoice): void {
  currentChoice = choice;
  storedChoiceRead = true;
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, choice);
  } catch {
    // A full or disabled storage must not leave the button dead: the choice still applies to
    // this window and its readers are told; only the next load will not remember it.
  }
  applyTheme();
  notify();
}

function subscribe(listener: () => void): () => void {
  readStoredChoice();
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function getChoice(): ThemeChoice {
  return currentChoice;
}

function getChoiceOutsideWindow(): ThemeChoice {
  return "system";
}

export function useTheme(): ThemeChoice {
  return useSyncExternalStore(subscribe, getChoice, getChoiceOutsideWindow);
}

// Whether the page is dark right now, read from the document root the theme writes.
export function isPageDark(): boolean {
  return hasWindow() && document.documentElement.classList.contains("dark");
}
