import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DESKTOP_ONLY_REFUSAL,
  currentWindowLabel,
  invoke,
  isDesktopHost,
  listen,
} from "./host";
import { rejectionOf } from "../test/rejection";

function installBridge(overrides: Partial<KoraventHostBridge> = {}): KoraventHostBridge {
  const bridge: KoraventHostBridge = {
    invoke: vi.fn(async () => null),
    label: "main",
    listen: vi.fn(() => () => {}),
    ...overrides,
  };
  window.__KORAVENT_HOST__ = bridge;
  return bridge;
}

afterEach(() => {
  delete window.__KORAVENT_HOST__;
});

describe("in a plain browser", () => {
  it("is not the desktop host and has no window label", () => {
    expect(isDesktopHost()).toBe(false);
    expect(currentWindowLabel()).toBeNull();
  });

  it("refuses every command with the desktop-only text as a plain string", async () => {
    expect(await rejectionOf(invoke("app_run_id"))).toBe(DESKTOP_ONLY_REFUSAL);
  });

  it("gives a no-op unsubscribe for events", () => {
    const unsubscribe = listen("koravent:anything", () => {});
    expect(() => unsubscribe()).not.toThrow();
  });
});

describe("in the desktop host", () => {
  it("is detected by the bridge and reports the window label", () => {
    installBridge({ label: "koravent-output-abc" });
    expect(isDesktopHost()).toBe(true);
    expect(currentWindowLabel()).toBe("koravent-output-abc");
  });

  it("passes the command and arguments through and resolves with the value", async () => {
    const bridge = installBridge({ invoke: vi.fn(async () => ({ runId: "42-1700000000000" })) });
    await expect(invoke("app_run_id", { probe: [1, 2] })).resolves.toEqual({
      runId: "42-1700000000000",
    });
    expect(bridge.invoke).toHaveBeenCalledWith("app_run_id", { probe: [1, 2] });
  });

  it.each<[string, () => Promise<unknown>, string]>([
    [
      "a refusal text",
      () => Promise.reject("Koravent could not save the backup in Downloads."),
      "Koravent could not save the backup in Downloads.",
    ],
    ["an empty refusal text", () => Promise.reject(""), ""],
    ["an Error object", () => Promise.reject(new Error("bridge broke")), "bridge broke"],
    [
      "an error-like object from another realm",
      () => Promise.reject({ name: "Error", message: "from the shim" }),
      "from the shim",
    ],
    [
      "a synchronous throw",
      () => {
        throw new TypeError("not callable");
      },
      "not callable",
    ],
    ["a non-text value", () => Promise.reject(404), "404"],
  ])("rejects with a plain string for %s", async (_case, failingInvoke, expected) => {
    installBridge({ invoke: failingInvoke });
    const reason = await rejectionOf(invoke("save_koravent_backup"));
    expect(typeof reason).toBe("string");
    expect(reason).toBe(expected);
  });

  it("passes listen through to the bridge and returns its unsubscribe", () => {
    const unsubscribe = vi.fn();
    let registered: ((payload: unknown) => void) | undefined;
    installBridge({
      listen: vi.fn((_event: string, handler: (payload: unknown) => void) => {
        registered = handler;
        return unsubscribe;
      }),
    });
    const handler = vi.fn();
    const stop = listen("koravent-room-changed", handler);
    expect(window.__KORAVENT_HOST__?.listen).toHaveBeenCalledWith("koravent-room-changed", handler);

    registered?.({ roomId: "r1" });
    expect(handler).toHaveBeenCalledWith({ roomId: "r1" });
    stop();
    expect(unsubscribe).toHaveBeenCalledOnce();
  });
});
