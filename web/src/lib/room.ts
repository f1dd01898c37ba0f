// The room this window takes part in: the descriptor the native host or the relay gave, the
// window events that announce it, the window's device id and the claim that keeps one snapshot
// sender per window.
import { isRecord, isText } from "./fieldChecks";
import { invoke, isDesktopHost } from "./host";
import { randomUuid } from "./randomId";
import { parseJson, readSession, writeSession } from "./storage";

export const ROOM_CHANGED_EVENT = "koravent-room-changed";
export const ROOM_STATUS_EVENT = "koravent-room-status";
export const ACTIVE_CLOUD_ROOM_KEY = "koravent-active-cloud-room";
export const HOST_DEVICE_ID_KEY = "koravent-host-device-id";
export const ROOM_LOST_EVENT = "koravent-room-lost";
// The relay's final answer for a room it no longer has (an unknown link, an ended room): it
// accepts the socket and closes it at once with this code. A refused handshake would look like
// a network drop to a page.
export const ROOM_UNAVAILABLE_CLOSE_CODE = 4404;

// True when a socket's close is the relay's final answer: no retry can bring the room back.
export const isRoomLostClose = (event: { code?: number } | null | undefined): boolean =>
  event?.code === ROOM_UNAVAILABLE_CLOSE_CODE;

// The relay the collaboration page offers first; a build setting (vite.config.ts).
export const defaultRelayUrl: string = __KORAVENT_RELAY_URL__;

export type RoomTransport = "local" | "cloud";
export type BridgeStatus = "connected" | "reconnecting" | "unavailable";

export interface RoomDescriptor {
  transport: RoomTransport;
  sessionId: string;
  port: number;
  localAddress: string;
  mediaUrl: string;
  protocolUrl: string;
  pastorUrl: string;
  observerUrl: string;
  expiresInSeconds: number;
  pin: string;
  mediaSocketUrl: string;
}

const descriptorTexts = [
  "sessionId",
  "localAddress",
  "mediaUrl",
  "protocolUrl",
  "pastorUrl",
  "observerUrl",
  "pin",
  "mediaSocketUrl",
] as const;

export function isRoomDescriptor(value: unknown): value is RoomDescriptor {
  if (!isRecord(value)) return false;
  if (value.transport !== "local" && value.transport !== "cloud") return false;
  if (!Number.isInteger(value.port) || !Number.isInteger(value.expiresInSeconds)) return false;
  return descriptorTexts.every((field) => isText(value[field]));
}

let unstoredDeviceId: string | null = null;

// One id per browser session of this window; where it cannot be stored, one per module.
export function hostDeviceId(): string {
  const stored = readSession(HOST_DEVICE_ID_KEY);
  if (stored) return stored;
  const id = unstoredDeviceId ?? randomUuid();
  if (!writeSession(HOST_DEVICE_ID_KEY, id)) unstoredDeviceId = id;
  return id;
}

export function readStoredCloudRoom(): RoomDescriptor | null {
  const parsed = parseJson(readSession(ACTIVE_CLOUD_ROOM_KEY));
  return isRoomDescriptor(parsed) ? parsed : null;
}

// The running local room, else the stored cloud room, else none. Only the desktop host has rooms.
export async function discoverRoom(): Promise<RoomDescriptor | null> {
  if (!isDesktopHost()) return null;
  try {
    const local = await invoke<unknown>("get_collaboration_room");
    if (isRoomDescriptor(local)) return local;
  } catch {
    // No local room to be had; a cloud room may still be stored.
  }
  return readStoredCloudRoom();
}

export function announceRoom(descriptor: RoomDescriptor | null): void {
  window.dispatchEvent(new CustomEvent(ROOM_CHANGED_EVENT, { detail: descriptor }));
}

export function announceRoomStatus(status: BridgeStatus): void {
  window.dispatchEvent(new CustomEvent(ROOM_STATUS_EVENT, { detail: status }));
}

// Tells the window the relay has confirmed the room with this session id lost.
export function announceRoomLost(sessionId: string): void {
  window.dispatchEvent(new CustomEvent(ROOM_LOST_EVENT, { detail: sessionId }));
}

// Follows the rooms announced lost; the detail is the room's session id.
export function onRoomLost(listener: (sessionId: string) => void): () => void {
  const handler = (event: Event) => {
    const { detail } = event as CustomEvent<unknown>;
    if (isText(detail)) listener(detail);
  };
  window.addEventListener(ROOM_LOST_EVENT, handler);
  return () => window.removeEventListener(ROOM_LOST_EVENT, handler);
}

// Follows the announced room; a detail that is not a descriptor ends the room.
export function onRoomChanged(listener: (room: RoomDescriptor | null) => void): () => void {
  const handler = (event: Event) => {
    const { detail } = event as CustomEvent<unknown>;
    listener(isRoomDescriptor(detail) ? detail : null);
  };
  window.addEventListener(ROOM_CHANGED_EVENT, handler);
  return () => window.removeEventListener(ROOM_CHANGED_EVENT, handler);
}

// The desktop reaches its own local room over loopback: the LAN address in the descriptor
// changes with the Wi-Fi, loopback does not. A cloud room is reached where the relay says.
export function ownSocketUrl(room: RoomDescriptor): string {
  if (room.transport !== "local") return room.mediaSocketUrl;
  try {
    const url = new URL(room.mediaSocketUrl);
    return `ws://127.0.0.1:${room.port}${url.pathname}${url.search}`;
  } catch {
    return room.mediaSocketUrl;
  }
}

// Both media sockets of the window share the room's frame budget, so only one of them sends
// snapshots: the collaboration page claims the job while open, the bridge sends otherwise.
export interface SnapshotSenderClaim {
  isHeld(): boolean;
  // Takes the claim; the returned function gives it back.
  claim(): () => void;
  onRelease(listener: () => void): () => void;
}

export function createSnapshotSenderClaim(): SnapshotSenderClaim {
  let holders = 0;
  const releaseListeners = new Set<() => void>();
  return {
    isHeld: () => holders > 0,
    claim() {
      holders += 1;
      let released = false;
      return () => {
        if (released) return;
        released = true;
        holders -= 1;
        if (holders === 0) releaseListeners.forEach((listener) => listener());
      };
    },
    onRelease(listener) {
      releaseListeners.add(listener);
      return () => releaseListeners.delete(listener);
    },
  };
}

export const snapshotSenderClaim = createSnapshotSenderClaim();
