import { describe, expect, it, vi } from "vitest";
import { createListeners, once, onceInWindow } from "./storeCore";

describe("store listeners", () => {
  it("tells every reader in the order they subscribed, and no longer after unsubscribing", () => {
    const { subscribe, notify } = createListeners();
    const heard: string[] = [];
    subscribe(() => heard.push("first"));
    const stop = subscribe(() => heard.push("second"));
    notify();
    stop();
    notify();
    expect(heard).toEqual(["first", "second", "first"]);
  });
});

describe("store start", () => {
  it("starts once however often it is called", () => {
    const start = vi.fn();
    const ensure = once(start);
    ensure();
    ensure();
    expect(start).toHaveBeenCalledTimes(1);
  });

  it("starts once where there is a window", () => {
    const start = vi.fn();
    const ensure = onceInWindow(start);
    ensure();
    ensure();
    expect(start).toHaveBeenCalledTimes(1);
  });
});
