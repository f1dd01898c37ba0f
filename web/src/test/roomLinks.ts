// Test support: relay display rooms as the native command returns them, links as session
// storage holds them, and a link store over an in-memory storage text.
import type { RoomDescriptor } from "../lib/room";
import { createRoomDisplayLinks } from "../stores/roomDisplayLinks";

export const NOW = Date.UTC(2026, 2, 1, 9, 0, 0);
const HOUR_MS = 3_600_000;

// The session id is the relay room's id; the addresses name the loopback relay of the tests.
export function cloudDisplayRoom(timerRoomId: string, socketUrl?: string): RoomDescriptor {
  const sessionId = `relay-room-${timerRoomId}`;
  return {
    transport: "cloud",
    sessionId,
    port: 0,
    localAddress: "http://127.0.0.1:47432",
    mediaUrl: `http://127.0.0.1:47432/r/${sessionId}/media`,
    protocolUrl: `http://127.0.0.1:47432/r/${sessionId}/protocol`,
    pastorUrl: `http://127.0.0.1:47432/r/${sessionId}/pastor`,
    observerUrl: `http://127.0.0.1:47432/r/${sessionId}/observer`,
    expiresInSeconds: 43_200,
    pin: "",
    mediaSocketUrl: socketUrl ?? `ws://127.0.0.1:47432/ws/${sessionId}/media`,
  };
}

export function storedLink(timerRoomId: string, overrides: Record<string, unknown> = {}) {
  return {
    timerRoomId,
    descriptor: cloudDisplayRoom(timerRoomId),
    createdAt: NOW - HOUR_MS,
    expiresAt: NOW + 11 * HOUR_MS,
    connection: "connected",
    ...overrides,
  };
}

// A link store whose storage is one text and whose announced ends are recorded with the rooms
// still listed at that moment.
export function linkStoreFixture(text: string | null, now: () => number = () => NOW) {
  let stored = text;
  const ends: { timerRoomId: string; listed: string[] }[] = [];
  const endListeners = new Set<(timerRoomId: string) => void>();
  const links = createRoomDisplayLinks({
    now,
    read: () => stored,
    write: (next) => {
      stored = next;
    },
    announceEnd(timerRoomId) {
      ends.push({ timerRoomId, listed: links.getLinks().map((link) => link.timerRoomId) });
      endListeners.forEach((listener) => listener(timerRoomId));
    },
  });
  return {
    links,
    ends,
    stored: () => stored,
    onEnd(listener: (timerRoomId: string) => void) {
      endListeners.add(listener);
      return () => endListeners.delete(listener);
    },
  };
}
