// Test support: the desktop host's script bridge with a stubbed `invoke`, removed when the test
// ends, and the plain browser's object addresses.
import { onTestFinished, vi } from "vitest";

export function stubDesktopHost(invoke: (command: string, args?: object) => Promise<unknown>) {
  return stubDesktopHostWithEvents(invoke).invoke;
}

// The same bridge, whose host events the test sends itself with `emit`.
export function stubDesktopHostWithEvents(
  invoke: (command: string, args?: object) => Promise<unknown>,
) {
  const spy = vi.fn(invoke);
  const handlers = new Map<string, Set<(payload: unknown) => void>>();
  const listen = (event: string, handler: (payload: unknown) => void) => {
    const set = handlers.get(event) ?? new Set();
    handlers.set(event, set.add(handler));
    return () => void set.delete(handler);
  };
  window.__KORAVENT_HOST__ = { invoke: spy, label: "main", listen };
  onTestFinished(() => {
    delete window.__KORAVENT_HOST__;
  });
  const emit = (event: string, payload: unknown) =>
    handlers.get(event)?.forEach((handler) => handler(payload));
  return { invoke: spy, emit };
}

// Records the blobs the page offers as downloads, with the names they are saved under.
export function captureDownloads() {
  const downloads: { name: string; blob: Blob }[] = [];
  const blobs = new Map<string, Blob>();
  vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
    const url = `blob:test/${blobs.size}`;
    blobs.set(url, blob as Blob);
    return url;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
    this: HTMLAnchorElement,
  ) {
    const blob = blobs.get(this.href);
    if (blob !== undefined) downloads.push({ name: this.download, blob });
  });
  return downloads;
}
