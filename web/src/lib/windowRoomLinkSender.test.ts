import { afterEach, expect, it, vi } from "vitest";
import { FakeSocket } from "../test/fakeSocket";
import { cloudDisplayRoom } from "../test/roomLinks";

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
  sessionStorage.clear();
});

it("after a reload keeps the links of existing rooms and connects them again", async () => {
  localStorage.clear();
  sessionStorage.clear();
  const opened: FakeSocket[] = [];
  vi.stubGlobal(
    "WebSocket",
    class extends FakeSocket {
      constructor(url: string) {
        super(url);
        opened.push(this);
      }
    },
  );

  // The page before the reload: a room with a link, and a link whose room is gone.
  vi.resetModules();
  const before = await import("../stores/roomTimerStore");
  before.ensureRoomTimersStarted();
  const roomId = before.roomTimerStore.create("Hall")!;
  const { roomDisplayLinks } = await import("../stores/roomDisplayLinks");
  roomDisplayLinks.set(roomId, cloudDisplayRoom(roomId));
  roomDisplayLinks.set("gone", cloudDisplayRoom("gone"));
  roomDisplayLinks.setConnection(roomId, "connected");

  // The same storage read by fresh modules, as a reloaded main window does.
  vi.resetModules();
  const { startWindowRoomLinkSender } = await import("./windowRoomLinkSender");
  const { getRoomDisplayLinks } = await import("../stores/roomDisplayLinks");
  const stop = startWindowRoomLinkSender();
  try {
    expect(
      getRoomDisplayLinks().map(({ timerRoomId, connection }) => [timerRoomId, connection]),
    ).toEqual([[roomId, "connecting"]]);
    expect(opened.map((socket) => socket.url)).toEqual([cloudDisplayRoom(roomId).mediaSocketUrl]);
    const stored = JSON.parse(sessionStorage.getItem("koravent.room-display-links.v1")!);
    expect(stored.map((link: { timerRoomId: string }) => link.timerRoomId)).toEqual([roomId]);
  } finally {
    stop();
  }
});
