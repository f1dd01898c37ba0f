import { describe, expect, it } from "vitest";
import { FakeSocket, localRoom, ROOM_SESSION } from "../test/fakeSocket";
import { ROOM_UNAVAILABLE_CLOSE_CODE } from "./room";
import { createRoomSocketSlot, type RoomSocketEvents } from "./roomSocket";

function slotFixture(failOpen = false) {
  const sockets: FakeSocket[] = [];
  const heard: string[] = [];
  const slot = createRoomSocketSlot((url) => {
    if (failOpen) throw new Error("no socket");
    const socket = new FakeSocket(url);
    sockets.push(socket);
    return socket;
  });
  const events = (name: string): RoomSocketEvents => ({
    opened: () => heard.push(`${name} opened`),
    received: () => heard.push(`${name} received`),
    couldNotOpen: () => heard.push(`${name} could not open`),
    dropped: () => heard.push(`${name} dropped`),
    roomLost: () => heard.push(`${name} room lost`),
  });
  return { slot, sockets, heard, events };
}

describe("a room's own socket", () => {
  it.each([
    ["a drop is worth another try", (socket: FakeSocket) => socket.drop(), "first dropped"],
    [
      "another close code is worth another try",
      (socket: FakeSocket) => socket.closeWith(1011, "restarting"),
      "first dropped",
    ],
    [
      "the relay's room-lost close says the room is gone",
      (socket: FakeSocket) => socket.closeWith(ROOM_UNAVAILABLE_CLOSE_CODE, "session-ended"),
      "first room lost",
    ],
  ])("tells its close apart: %s", (_case, close, expected) => {
    const { slot, sockets, heard, events } = slotFixture();
    slot.open(localRoom, events("first"));
    sockets[0]!.open();
    expect(slot.isOpen()).toBe(true);
    sockets[0]!.receive({ type: "request-snapshot" }, ROOM_SESSION);
    close(sockets[0]!);
    expect(heard).toEqual(["first opened", "first received", expected]);
  });

  it("hears nothing more from a socket it closed or replaced", () => {
    const { slot, sockets, heard, events } = slotFixture();
    slot.open(localRoom, events("first"));
    slot.close();
    slot.open(localRoom, events("second"));
    const [stale, current] = sockets;
    expect(stale!.readyState).toBe(3);
    stale!.open();
    stale!.receive({ type: "request-snapshot" });
    stale!.drop();
    expect(heard).toEqual([]);
    current!.open();
    expect(heard).toEqual(["second opened"]);
    slot.close();
    current!.receive({ type: "request-snapshot" });
    current!.closeWith(ROOM_UNAVAILABLE_CLOSE_CODE, "session-ended");
    expect(heard).toEqual(["second opened"]);
    expect(slot.isOpen()).toBe(false);
  });

  it("says so when a socket cannot even be created", () => {
    const { slot, heard, events } = slotFixture(true);
    slot.open(localRoom, events("first"));
    expect(heard).toEqual(["first could not open"]);
    expect(slot.isOpen()).toBe(false);
  });
});
