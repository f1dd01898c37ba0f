import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { refuseStorageWrites } from "../test/storage";
import { createStateChannel, readStoredState, type StateChannel } from "./stateChannel";
import { isStateEnvelope } from "./stateEnvelope";

const CHANNEL = "koravent-test";
const KEY = "koravent.test.v1";
const state = (payload: unknown) => ({
  __koravent: true,
  kind: "state",
  channel: CHANNEL,
  payload,
});
const request = { __koravent: true, kind: "request", channel: CHANNEL };

interface FakePeer {
  postMessage: ReturnType<typeof vi.fn>;
  closed: boolean;
}
const fakePeer = (): FakePeer => ({ postMessage: vi.fn(), closed: false });

// Another window's broadcast channel, to watch and feed this window's channel.
function otherWindow() {
  const seen: unknown[] = [];
  const port = new BroadcastChannel(CHANNEL);
  port.onmessage = (event) => seen.push(event.data);
  return { seen, post: (data: unknown) => port.postMessage(data), close: () => port.close() };
}

// Broadcast delivery is asynchronous; a few milliseconds is plenty in one process.
const settle = () => new Promise((resolve) => setTimeout(resolve, 15));

function storageEvent(key: string | null, newValue: string | null) {
  window.dispatchEvent(new StorageEvent("storage", { key, newValue }));
}

function windowMessage(data: unknown, source: unknown, origin = window.location.origin) {
  window.dispatchEvent(new MessageEvent("message", { data, origin, source: source as Window }));
}

let channel: StateChannel;
let other: ReturnType<typeof otherWindow>;

beforeEach(() => {
  localStorage.clear();
  channel = createStateChannel(CHANNEL, KEY);
  other = otherWindow();
});

afterEach(() => {
  channel.stop();
  other.close();
  Reflect.deleteProperty(window, "opener");
});

describe("envelope validation", () => {
  it.each([
    ["a state", state({ a: 1 }), true],
    ["a request", request, true],
    ["a state without payload", { __koravent: true, kind: "state", channel: CHANNEL }, true],
    ["the marker as text", { ...request, __koravent: "true" }, false],
    ["no marker", { kind: "request", channel: CHANNEL }, false],
    ["another channel", { ...request, channel: "koravent-live" }, false],
    ["an unknown kind", { ...request, kind: "hello" }, false],
    ["null", null, false],
    ["a text", "request", false],
  ])("%s → %s", (_name, value, expected) => {
    expect(isStateEnvelope(value, CHANNEL)).toBe(expected);
  });
});

describe("start, stop and requests", () => {
  it("sends nothing before start and one request per start", async () => {
    await settle();
    expect(other.seen).toEqual([]);
    channel.start();
    channel.start();
    await settle();
    expect(other.seen).toEqual([request]);
    channel.stop();
    channel.start();
    await settle();
    expect(other.seen).toEqual([request, request]);
  });

  it("answers a request with the provider's state on every transport", async () => {
    channel.onRequest(() => ({ revision: 4 }));
    channel.start();
    await settle();
    other.post(request);
    await settle();
    expect(other.seen).toEqual([request, state({ revision: 4 })]);
    expect(localStorage.getItem(KEY)).toBe('{"revision":4}');
  });

  it.each([
    ["no provider", undefined],
    ["a provider that gives null", () => null],
    ["a provider that gives nothing", () => undefined],
  ])("leaves a request unanswered with %s", async (_name, provider) => {
    if (provider) channel.onRequest(provider);
    channel.start();
    other.post(request);
    await settle();
    expect(other.seen).toEqual([request]);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("hands broadcast states to the handler and ignores foreign envelopes", async () => {
    const handler = vi.fn();
    channel.onState(handler);
    channel.start();
    other.post({ ...state(1), channel: "koravent-live" });
    other.post({ ...state(2), __koravent: "true" });
    other.post({ __koravent: true, kind: "state", channel: CHANNEL });
    other.post(state({ revision: 3 }));
    await settle();
    expect(handler.mock.calls).toEqual([[{ revision: 3 }]]);
  });
});

describe("local-storage transport", () => {
  it("persists published states, even before start, but never requests", () => {
    channel.publish({ revision: 1 });
    expect(localStorage.getItem(KEY)).toBe('{"revision":1}');
    channel.start();
    channel.requestState();
    expect(localStorage.getItem(KEY)).toBe('{"revision":1}');
  });

  it("keeps going when the storage write fails", async () => {
    refuseStorageWrites();
    channel.start();
    expect(() => channel.publish({ revision: 2 })).not.toThrow();
    await settle();
    expect(other.seen).toContainEqual(state({ revision: 2 }));
  });

  it.each([
    ["a state under the key", KEY, '{"revision":5}', [[{ revision: 5 }]]],
    ["a removal of the key", KEY, null, []],
    ["an empty text", KEY, "", []],
    ["a text that is not JSON", KEY, "{revision", []],
    ["another key", "koravent.other.v1", '{"revision":5}', []],
  ])("takes %s accordingly", (_name, key, newValue, calls) => {
    const handler = vi.fn();
    channel.onState(handler);
    channel.start();
    storageEvent(key, newValue);
    expect(handler.mock.calls).toEqual(calls);
  });
});

describe("window-peers transport", () => {
  it("takes messages from the opener of the same origin and answers it there", () => {
    const opener = fakePeer();
    Object.defineProperty(window, "opener", { value: opener, configurable: true });
    const handler = vi.fn();
    channel.onState(handler);
    channel.onRequest(() => ({ revision: 9 }));
    channel.start();
    expect(opener.postMessage).toHaveBeenCalledWith(request, window.location.origin);

    windowMessage(state({ revision: 1 }), opener);
    windowMessage(request, opener);
    expect(handler.mock.calls).toEqual([[{ revision: 1 }]]);
    expect(opener.postMessage).toHaveBeenLastCalledWith(
      state({ revision: 9 }),
      window.location.origin,
    );
  });

  it.each([
    ["another origin", "https://elsewhere.example", true],
    ["a window that is no peer", window.location.origin, false],
  ])("ignores a valid envelope from %s", (_name, origin, fromOpener) => {
    const opener = fakePeer();
    Object.defineProperty(window, "opener", { value: opener, configurable: true });
    const handler = vi.fn();
    channel.onState(handler);
    channel.start();
    windowMessage(state({ revision: 1 }), fromOpener ? opener : fakePeer(), origin);
    expect(handler).not.toHaveBeenCalled();
  });

  it("asks an added peer at once, drops it when closed, and forgets peers on stop", () => {
    const display = fakePeer();
    channel.addWindowPeer(display as unknown as Window);
    expect(display.postMessage).not.toHaveBeenCalled();
    channel.start();
    channel.addWindowPeer(display as unknown as Window);
    expect(display.postMessage).toHaveBeenLastCalledWith(request, window.location.origin);

    display.closed = true;
    channel.publish({ revision: 2 });
    display.closed = false;
    channel.publish({ revision: 3 });
    expect(display.postMessage.mock.calls.map(([data]) => data)).not.toContainEqual(
      state({ revision: 3 }),
    );

    const later = fakePeer();
    channel.addWindowPeer(later as unknown as Window);
    channel.stop();
    channel.start();
    channel.publish({ revision: 4 });
    expect(later.postMessage).not.toHaveBeenCalledWith(state({ revision: 4 }), expect.anything());
  });

  it("takes a message from a peer added earlier and swallows posting errors", () => {
    const display = fakePeer();
    display.postMessage.mockImplementation(() => {
      throw new Error("detached");
    });
    const handler = vi.fn();
    channel.onState(handler);
    channel.start();
    channel.addWindowPeer(display as unknown as Window);
    windowMessage(state({ revision: 6 }), display);
    expect(handler).toHaveBeenCalledWith({ revision: 6 });
    expect(() => channel.publish({ revision: 7 })).not.toThrow();
  });
});

describe("readStoredState", () => {
  it.each([
    ["absent", null, null],
    ["empty", "", null],
    ["not JSON", "{oops", null],
    ["a JSON object", '{"revision":2}', { revision: 2 }],
    ["a JSON number", "3", 3],
  ])("%s → %j", (_name, stored, expected) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    expect(readStoredState(KEY)).toEqual(expected);
  });
});
