import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useDisplayWakeLock } from "./useDisplayWakeLock";

class FakeSentinel extends EventTarget {
  released = false;
  release = vi.fn(async () => {
    this.released = true;
  });
}

function offerWakeLock(request: () => Promise<unknown>) {
  const wakeLock = { request: vi.fn(request) };
  Object.defineProperty(navigator, "wakeLock", { value: wakeLock, configurable: true });
  return wakeLock;
}

function setVisibility(state: "visible" | "hidden") {
  Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  Reflect.deleteProperty(navigator, "wakeLock");
  Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
});

describe("useDisplayWakeLock", () => {
  it("holds a screen lock, asks again after the system drops it and the page shows, releases on unmount", async () => {
    const sentinels: FakeSentinel[] = [];
    const wakeLock = offerWakeLock(async () => {
      const sentinel = new FakeSentinel();
      sentinels.push(sentinel);
      return sentinel;
    });
    const { unmount } = renderHook(() => useDisplayWakeLock());
    await settle();
    expect(wakeLock.request).toHaveBeenCalledWith("screen");

    // Shown again while the lock is still held: no second request.
    setVisibility("visible");
    await settle();
    expect(wakeLock.request).toHaveBeenCalledTimes(1);

    setVisibility("hidden");
    sentinels[0]!.dispatchEvent(new Event("release"));
    await settle();
    expect(wakeLock.request).toHaveBeenCalledTimes(1);
    setVisibility("visible");
    await settle();
    expect(wakeLock.request).toHaveBeenCalledTimes(2);

    unmount();
    expect(sentinels[1]!.release).toHaveBeenCalled();
  });

  it("ignores a refused request and pages without a wake lock", async () => {
    const wakeLock = offerWakeLock(() => Promise.reject(new Error("NotAllowedError")));
    const { unmount } = renderHook(() => useDisplayWakeLock());
    await settle();
    expect(wakeLock.request).toHaveBeenCalledTimes(1);
    unmount();
    Reflect.deleteProperty(navigator, "wakeLock");
    expect(() => renderHook(() => useDisplayWakeLock()).unmount()).not.toThrow();
  });
});
