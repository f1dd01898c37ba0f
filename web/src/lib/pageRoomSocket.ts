// The collaboration page's own media socket to the current room: it comes back on the bridge's
// schedule while the page is open, holds the window's snapshot job while it is up, and paces
// everything it sends through the room sender.
import {
  buildEnvelope,
  isCollaborationEnvelope,
  type ReceivedEnvelope,
  type RoomPayload,
} from "./protocol";
import type { RoomDescriptor, SnapshotSenderClaim } from "./room";
import { FIRST_RETRY_MS, nextRetryDelay } from "./roomBridge";
import { createRoomSender, type RoomClock, type RoomSender } from "./roomSender";
import { createRoomSocketSlot, type RoomSocket } from "./roomSocket";
import { parseJson } from "./storage";

export interface PageSocketSources {
  openSocket(url: string): RoomSocket;
  clock: RoomClock;
  deviceId: string;
  claim: SnapshotSenderClaim;
  // The frame of the page's snapshot of the state now, for this room.
  snapshotFrame(room: RoomDescriptor, frameOf: (payload: RoomPayload) => string): string;
  // The socket opened (true) or went away (false).
  openChanged(open: boolean): void;
  // The socket could not even be created.
  openFailed(): void;
  // The relay has said the room is gone for good; the socket does not come back.
  roomLost(room: RoomDescriptor): void;
  // An envelope of the current room.
  received(payload: ReceivedEnvelope["payload"]): void;
}

export function createPageRoomSocket(sources: PageSocketSources) {
  const { clock } = sources;
  let room: RoomDescriptor | null = null;
  const socket = createRoomSocketSlot(sources.openSocket);
  let sender: RoomSender | null = null;
  let release: (() => void) | null = null;
  let cancelRetry: (() => void) | null = null;
  let retryDelay = FIRST_RETRY_MS;
  let open = false;

  const frameOf = (payload: RoomPayload) =>
    JSON.stringify(buildEnvelope(room!.sessionId, sources.deviceId, payload));

  function drop() {
    cancelRetry?.();
    cancelRetry = null;
    sender?.dispose();
    sender = null;
    release?.();
    release = null;
    socket.close();
    if (open) {
      open = false;
      sources.openChanged(false);
    }
  }

  function retryLater() {
    cancelRetry = clock.after(retryDelay, connect);
    retryDelay = nextRetryDelay(retryDelay);
  }

  function opened(opening: RoomSocket) {
    retryDelay = FIRST_RETRY_MS;
    const current = room!;
    sender = createRoomSender({
      send: (frame) => opening.send(frame),
      clock,
      snapshotFrame: () => sources.snapshotFrame(current, frameOf),
      snapshotsHeld: () => false,
    });
    release = sources.claim.claim();
    open = true;
    sources.openChanged(true);
    sender.snapshotDue();
  }

  function receive(data: unknown) {
    if (typeof data !== "string") return;
    const envelope = parseJson(data);
    if (!isCollaborationEnvelope(envelope) || envelope.sessionId !== room?.sessionId) return;
    sources.received(envelope.payload);
  }

  function connect() {
    cancelRetry = null;
    if (room === null) return;
    const target = room;
    socket.open(target, {
      opened,
      received: receive,
      couldNotOpen() {
        sources.openFailed();
        retryLater();
      },
      dropped() {
        drop();
        retryLater();
      },
      roomLost() {
        drop();
        sources.roomLost(target);
      },
    });
  }

  return {
    // A new room gets a new socket; null closes it.
    setRoom(next: RoomDescriptor | null) {
      drop();
      room = next;
      retryDelay = FIRST_RETRY_MS;
      connect();
    },
    isOpen: () => open && socket.isOpen(),
    snapshotDue() {
      if (open) sender?.snapshotDue();
    },
    // False when the socket is not open and nothing was sent.
    send(payload: RoomPayload): boolean {
      if (!open || sender === null) return false;
      sender.sendFrame(frameOf(payload));
      return true;
    },
    dispose() {
      drop();
      room = null;
    },
  };
}

export type PageRoomSocket = ReturnType<typeof createPageRoomSocket>;
