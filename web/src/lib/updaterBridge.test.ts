import { afterEach, describe, expect, it, vi } from "vitest";
import { downloadAndInstall, UPDATE_PROGRESS_EVENT, type DownloadEvent } from "./updaterBridge";
import { rejectionOf } from "../test/rejection";

afterEach(() => {
  delete window.__KORAVENT_HOST__;
});

// A host whose download sends these events while it runs, then answers or refuses.
function hostDownloading(events: DownloadEvent[], refusal?: string) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const stopped = vi.fn();
  window.__KORAVENT_HOST__ = {
    label: "main",
    listen: (event, handler) => {
      handlers.set(event, handler);
      return () => {
        handlers.delete(event);
        stopped();
      };
    },
    invoke: async (command, args) => {
      expect(command).toBe("updater:download_and_install");
      expect(args).toEqual({ version: "99.0.0" });
      for (const event of events) handlers.get(UPDATE_PROGRESS_EVENT)?.(event);
      if (refusal !== undefined) throw refusal;
      return null;
    },
  };
  return { stopped, listening: () => handlers.has(UPDATE_PROGRESS_EVENT) };
}

describe("downloadAndInstall", () => {
  const events: DownloadEvent[] = [
    { event: "Started", data: { contentLength: 10 } },
    { event: "Progress", data: { chunkLength: 10 } },
    { event: "Finished" },
  ];

  it.each([
    { outcome: "installed", refusal: undefined },
    { outcome: "refused", refusal: "The update's signature is not valid." },
  ])("hands over the progress and stops listening once $outcome", async ({ refusal }) => {
    const host = hostDownloading(events, refusal);
    const seen: DownloadEvent[] = [];
    const done = downloadAndInstall("99.0.0", (event) => seen.push(event));
    if (refusal === undefined) {
      await done;
    } else {
      expect(await rejectionOf(done)).toBe(refusal);
    }
    expect(seen).toEqual(events);
    expect(host.listening()).toBe(false);
    expect(host.stopped).toHaveBeenCalledTimes(1);
  });
});
