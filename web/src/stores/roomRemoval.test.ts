import { beforeEach, describe, expect, it, vi } from "vitest";
import { ensureOutputsStarted, getOutputsState, outputStore } from "./outputsStore";
import { roomDisplayLinks } from "./roomDisplayLinks";
import { removeRoom } from "./roomRemoval";
import { ensureRoomTimersStarted, getRoomTimers, roomTimerStore } from "./roomTimerStore";

const sources = () => getOutputsState().outputs.map((output) => output.source);
const roomIds = () => getRoomTimers().rooms.map((room) => room.id);

beforeEach(() => {
  ensureOutputsStarted();
  ensureRoomTimersStarted();
});

describe("removing a room", () => {
  it("ends its link while it still shows, then returns its output to the main timer, then goes", () => {
    const kept = roomTimerStore.create("Kept")!;
    const gone = roomTimerStore.create("Gone")!;
    const hall = outputStore.addPhysicalOutput("monitor-1920-0", "Hall")!;
    const side = outputStore.addPhysicalOutput("monitor-3840-0", "Side")!;
    outputStore.assignRoomToOutput(gone, hall);
    outputStore.assignRoomToOutput(kept, side);
    const seen: unknown[] = [];
    const end = vi
      .spyOn(roomDisplayLinks, "remove")
      .mockImplementation((id) => seen.push([id, sources(), roomIds()]));

    removeRoom(gone);

    const shownBefore = [
      { kind: "main" },
      { kind: "room", roomId: gone },
      { kind: "room", roomId: kept },
    ];
    expect(seen).toEqual([[gone, shownBefore, [kept, gone]]]);
    expect(sources()).toEqual([{ kind: "main" }, { kind: "main" }, { kind: "room", roomId: kept }]);
    expect(roomIds()).toEqual([kept]);
    end.mockRestore();
  });
});
