import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type ThemeModule = typeof import("./theme");

// A stand-in for the operating system's colour-scheme query that a test can flip.
function fakeSystemScheme(initiallyDark: boolean) {
  const handlers = new Set<() => void>();
  const query = {
    matches: initiallyDark,
    addEventListener: (_type: string, handler: () => void) => handlers.add(handler),
    removeEventListener: (_type: string, handler: () => void) => handlers.delete(handler),
  };
  vi.spyOn(window, "matchMedia").mockImplementation(() => query as unknown as MediaQueryList);
  return {
    handlers,
    switchTo(dark: boolean) {
      query.matches = dark;
      for (const handler of [...handlers]) handler();
    },
  };
}

// The store keeps one choice per window, so every test loads a fresh copy of the module.
async function freshTheme(): Promise<ThemeModule> {
  vi.resetModules();
  return import("./theme");
}

function pageLook() {
  const root = document.documentElement;
  return { dark: root.classList.contains("dark"), scheme: root.style.colorScheme };
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
  document.documentElement.style.colorScheme = "";
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("watchTheme", () => {
  it.each([
    { stored: null, systemDark: true, dark: true },
    { stored: null, systemDark: false, dark: false },
    { stored: "system", systemDark: true, dark: true },
    { stored: "dark", systemDark: false, dark: true },
    { stored: "light", systemDark: true, dark: false },
    { stored: "Dark", systemDark: false, dark: false },
    { stored: '"dark"', systemDark: false, dark: false },
    { stored: "", systemDark: true, dark: true },
  ])("applies stored $stored with a dark system $systemDark as dark $dark", async (row) => {
    if (row.stored !== null) localStorage.setItem("koravent.theme.v1", row.stored);
    fakeSystemScheme(row.systemDark);
    const theme = await freshTheme();
    theme.watchTheme();
    expect(pageLook()).toEqual({ dark: row.dark, scheme: row.dark ? "dark" : "light" });
  });

  it("follows the system at once while the choice is system, and not after an explicit light", async () => {
    const system = fakeSystemScheme(false);
    const theme = await freshTheme();
    const stop = theme.watchTheme();
    system.switchTo(true);
    expect(pageLook().dark).toBe(true);
    theme.setThemeChoice("light");
    system.switchTo(true);
    expect(pageLook().dark).toBe(false);
    stop();
    expect(system.handlers.size).toBe(0);
  });

  it("reads the stored choice only once per window", async () => {
    localStorage.setItem("koravent.theme.v1", "dark");
    fakeSystemScheme(false);
    const theme = await freshTheme();
    theme.watchTheme()();
    localStorage.setItem("koravent.theme.v1", "light");
    theme.watchTheme();
    expect(pageLook().dark).toBe(true);
  });
});

describe("setThemeChoice", () => {
  it("stores the bare choice, applies it and tells the readers", async () => {
    fakeSystemScheme(false);
    const theme = await freshTheme();
    const { result } = renderHook(() => theme.useTheme());
    expect(result.current).toBe("system");
    act(() => theme.setThemeChoice("dark"));
    expect(result.current).toBe("dark");
    expect(localStorage.getItem("koravent.theme.v1")).toBe("dark");
    expect(pageLook()).toEqual({ dark: true, scheme: "dark" });
  });

  it("still applies and tells the readers when storage refuses the write", async () => {
    fakeSystemScheme(false);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota exceeded", "QuotaExceededError");
    });
    const theme = await freshTheme();
    const { result } = renderHook(() => theme.useTheme());
    act(() => expect(() => theme.setThemeChoice("dark")).not.toThrow());
    expect(result.current).toBe("dark");
    expect(pageLook().dark).toBe(true);
  });
});

describe("useTheme", () => {
  it("gives the stored choice once it subscribes", async () => {
    localStorage.setItem("koravent.theme.v1", "light");
    fakeSystemScheme(true);
    const theme = await freshTheme();
    const { result } = renderHook(() => theme.useTheme());
    expect(result.current).toBe("light");
  });
});
