import { beforeEach, describe, expect, it, vi } from "vitest";
import { stubDesktopHost } from "../test/desktopHost";
import { endRoomConnections } from "./endRoomConnections";
import { ACTIVE_CLOUD_ROOM_KEY, HOST_DEVICE_ID_KEY, ROOM_CHANGED_EVENT } from "./room";
import { ROOM_SESSION } from "../test/fakeSocket";
import { storedLink } from "../test/roomLinks";
import { teamMessage, timingRequest } from "../test/roomRequests";
import { inboxItemCount } from "../stores/mediaInbox";
import { ROOM_DISPLAY_END_EVENT, ROOM_DISPLAY_LINKS_KEY } from "../stores/roomDisplayLinks";

beforeEach(() => {
  sessionStorage.clear();
  sessionStorage.setItem(ACTIVE_CLOUD_ROOM_KEY, '{"transport":"cloud"}');
  sessionStorage.setItem(HOST_DEVICE_ID_KEY, "device-1");
});

function announcedRooms() {
  const rooms: unknown[] = [];
  const listener = (event: Event) => rooms.push((event as CustomEvent).detail);
  window.addEventListener(ROOM_CHANGED_EVENT, listener);
  return { rooms, stop: () => window.removeEventListener(ROOM_CHANGED_EVENT, listener) };
}

describe("ending the window's room connections", () => {
  it.each([
    ["stops the room", async () => undefined],
    ["refuses", async () => Promise.reject("No collaboration room is running.")],
  ])("in the desktop host, whose room command %s", async (_how, answer) => {
    const invoke = stubDesktopHost(answer);
    const announced = announcedRooms();
    // A refusal left unhandled would fail the run.
    expect(() => endRoomConnections()).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    announced.stop();

    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBeNull();
    expect(sessionStorage.getItem(HOST_DEVICE_ID_KEY)).toBe("device-1");
    expect(announced.rooms).toEqual([null]);
    expect(invoke.mock.calls).toEqual([["stop_collaboration_room", undefined]]);
  });

  it("in a plain browser forgets the cloud room and announces none", () => {
    const announced = announcedRooms();
    endRoomConnections();
    announced.stop();
    expect(sessionStorage.getItem(ACTIVE_CLOUD_ROOM_KEY)).toBeNull();
    expect(announced.rooms).toEqual([null]);
  });

  it("forgets the room's team messages and requests in the inbox", async () => {
    vi.resetModules();
    const fresh = await import("./endRoomConnections");
    const { mediaInbox } = await import("../stores/mediaInbox");
    mediaInbox.keepRoom(ROOM_SESSION);
    mediaInbox.receiveMessage(teamMessage("m-1"));
    mediaInbox.receiveTimingRequest(timingRequest("t-1"));
    fresh.endRoomConnections();
    expect(inboxItemCount(mediaInbox.getState())).toBe(0);
  });

  it("ends every internet display link of the room timers, each announced", async () => {
    sessionStorage.setItem(
      ROOM_DISPLAY_LINKS_KEY,
      JSON.stringify(["a", "b"].map((id) => storedLink(id, { expiresAt: Date.now() + 60_000 }))),
    );
    // Fresh modules, so the links are read from this storage.
    vi.resetModules();
    const fresh = await import("./endRoomConnections");
    const { getRoomDisplayLinks } = await import("../stores/roomDisplayLinks");
    const ended: unknown[] = [];
    const listener = (event: Event) => ended.push((event as CustomEvent).detail);
    window.addEventListener(ROOM_DISPLAY_END_EVENT, listener);
    fresh.endRoomConnections();
    window.removeEventListener(ROOM_DISPLAY_END_EVENT, listener);
    expect(ended).toEqual(["a", "b"]);
    expect(getRoomDisplayLinks()).toEqual([]);
    expect(sessionStorage.getItem(ROOM_DISPLAY_LINKS_KEY)).toBe("[]");
  });
});
