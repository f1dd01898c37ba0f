// What one media socket sends, paced so the room server never ends it: snapshots at most once a
// second, at most 25 frames in any 10 seconds, decisions in the order taken and never lost.
// A snapshot is built when it leaves, so a waiting one always carries the state of that moment.

import type { Clock } from "./windowClock";

export const SNAPSHOT_GAP_MS = 1_000;
export const FRAME_WINDOW_MS = 10_000;
export const FRAMES_PER_WINDOW = 25;

export type RoomClock = Clock;

export interface RoomSenderOptions {
  send(frame: string): void;
  clock: RoomClock;
  // The frame of a snapshot of the state now.
  snapshotFrame(): string;
  // True while another sender of this window holds the snapshot job.
  snapshotsHeld(): boolean;
}

export interface RoomSender {
  // A snapshot is due: it leaves now or as soon as the pacing allows.
  snapshotDue(): void;
  // A frame that must arrive, after every frame queued before it.
  sendFrame(frame: string): void;
  dispose(): void;
}

export function createRoomSender(options: RoomSenderOptions): RoomSender {
  const { clock } = options;
  const sentAt: number[] = [];
  const queued: string[] = [];
  let lastSnapshotAt = Number.NEGATIVE_INFINITY;
  let snapshotWaiting = false;
  let cancelWake: (() => void) | null = null;
  let disposed = false;

  // When the next frame may leave: now, or when enough of the last 10 seconds' frames age out.
  function budgetFreeAt(now: number): number {
    while (sentAt.length > 0 && now - sentAt[0]! > FRAME_WINDOW_MS) sentAt.shift();
    if (sentAt.length < FRAMES_PER_WINDOW) return now;
    return sentAt[sentAt.length - FRAMES_PER_WINDOW]! + FRAME_WINDOW_MS + 1;
  }

  const snapshotFreeAt = (now: number) =>
    Math.max(lastSnapshotAt + SNAPSHOT_GAP_MS, budgetFreeAt(now));

  function transmit(frame: string, now: number) {
    options.send(frame);
    sentAt.push(now);
  }

  function pump() {
    cancelWake?.();
    cancelWake = null;
    if (disposed) return;
    const now = clock.now();
    while (queued.length > 0 && budgetFreeAt(now) <= now) transmit(queued.shift()!, now);
    const snapshotReady = snapshotWaiting && !options.snapshotsHeld();
    if (snapshotReady && queued.length === 0 && snapshotFreeAt(now) <= now) {
      snapshotWaiting = false;
      lastSnapshotAt = now;
      transmit(options.snapshotFrame(), now);
    }
    const wakeAt =
      queued.length > 0
        ? budgetFreeAt(now)
        : snapshotWaiting && !options.snapshotsHeld()
          ? snapshotFreeAt(now)
          : null;
    if (wakeAt !== null) cancelWake = clock.after(Math.max(wakeAt - now, 0), pump);
  }

  return {
    snapshotDue() {
      snapshotWaiting = true;
      pump();
    },
    sendFrame(frame) {
      queued.push(frame);
      pump();
    },
    dispose() {
      disposed = true;
      cancelWake?.();
      cancelWake = null;
      queued.length = 0;
    },
  };
}
