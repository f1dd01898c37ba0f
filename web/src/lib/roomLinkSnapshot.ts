// What an internet display of one room timer is told: a room snapshot of that room alone, taken
// at the sending instant. Keys keep this order on the wire.
import { roomRemainingSeconds } from "../stores/roomTimerReadout";
import type { TimerRoom } from "../stores/roomTimerTypes";
import type { RoomSnapshot, SnapshotTimer } from "./protocol";

function roomSnapshotTimer(room: TimerRoom, now: number): SnapshotTimer {
  const { timer } = room;
  const running = timer.endsAt !== null;
  return {
    programmeId: null,
    programmeItemId: room.id,
    programmeItemTitle: room.name,
    hostNowMs: now,
    startedAtMs: null,
    pausedAtMs: timer.started && !running ? now : null,
    endsAtMs: timer.endsAt,
    durationMs: timer.durationSeconds * 1000,
    remainingMs: roomRemainingSeconds(timer, now) * 1000,
    adjustmentMs: 0,
    running,
    projectedFinishMs: timer.endsAt,
    revision: Math.max(1, Math.round(now / 1000)),
  };
}

// The revision grows by one each second, from the room's creation time, so a display never
// takes an older snapshot of this room for a newer one.
export function roomLinkSnapshot(sessionId: string, room: TimerRoom, now: number): RoomSnapshot {
  return {
    sessionId,
    roomName: room.name,
    hostNowMs: now,
    revision: Math.max(1, Math.round(room.createdAt + now / 1000)),
    timer: roomSnapshotTimer(room, now),
    devices: [],
    pendingRequests: [],
    recentMessages: [],
  };
}
