// The internet display links of room timers: the relay room each room timer is sent to, kept in
// the main window's session storage so a reload keeps the links and the end of the program ends
// them. The connection word is shown on the room cards and never stored as it changes.
import { useSyncExternalStore } from "react";
import { isFiniteNumber, isRecord, isText } from "../lib/fieldChecks";
import type { RoomDescriptor } from "../lib/room";
import { parseJson, readSession, writeSession } from "../lib/storage";
import { createListeners, onceInWindow } from "./storeCore";

export const ROOM_DISPLAY_LINKS_KEY = "koravent.room-display-links.v1";
export const ROOM_DISPLAY_END_EVENT = "koravent-room-display-end";
const LINK_LIMIT = 8;

export type LinkConnection = "connecting" | "connected" | "reconnecting" | "unavailable";

export interface RoomDisplayLink {
  timerRoomId: string;
  descriptor: RoomDescriptor;
  createdAt: number;
  expiresAt: number;
  connection: LinkConnection;
}

function isStoredLink(value: unknown, now: number): boolean {
  if (!isRecord(value) || !isText(value.timerRoomId)) return false;
  if (!isFiniteNumber(value.createdAt) || !isFiniteNumber(value.expiresAt)) return false;
  if (value.expiresAt <= now) return false;
  const { descriptor } = value;
  return (
    isRecord(descriptor) &&
    descriptor.transport === "cloud" &&
    isText(descriptor.observerUrl) &&
    isText(descriptor.mediaSocketUrl)
  );
}

// The links a stored text holds that are still worth connecting, each connecting afresh.
export function readStoredLinks(text: string | null, now: number): RoomDisplayLink[] {
  const stored = parseJson(text ?? "[]");
  if (!Array.isArray(stored)) return [];
  return stored
    .filter((value) => isStoredLink(value, now))
    .slice(0, LINK_LIMIT)
    .map((value) => ({ ...(value as RoomDisplayLink), connection: "connecting" }));
}

export interface RoomDisplayLinkSources {
  now(): number;
  read(): string | null;
  write(text: string): void;
  // Tells the window a room's link is about to go.
  announceEnd(timerRoomId: string): void;
}

export function createRoomDisplayLinks(sources: RoomDisplayLinkSources) {
  const { subscribe, notify } = createListeners();
  let links: readonly RoomDisplayLink[] = [];
  const load = onceInWindow(() => {
    links = readStoredLinks(sources.read(), sources.now());
  });

  function commit(next: readonly RoomDisplayLink[]) {
    links = next;
    sources.write(JSON.stringify(links));
    notify();
  }

  return {
    getLinks(): readonly RoomDisplayLink[] {
      load();
      return links;
    },
    subscribe(listener: () => void): () => void {
      load();
      return subscribe(listener);
    },
    set(timerRoomId: string, descriptor: RoomDescriptor) {
      load();
      const now = sources.now();
      const link: RoomDisplayLink = {
        timerRoomId,
        descriptor,
        createdAt: now,
        expiresAt: now + descriptor.expiresInSeconds * 1000,
        connection: "connecting",
      };
      commit([...links.filter((entry) => entry.timerRoomId !== timerRoomId), link]);
    },
    setConnection(timerRoomId: string, connection: LinkConnection) {
      load();
      const link = links.find((entry) => entry.timerRoomId === timerRoomId);
      if (link === undefined || link.connection === connection) return;
      links = links.map((entry) => (entry === link ? { ...entry, connection } : entry));
      notify();
    },
    // The event goes first, so the sender still finds the link and can end its relay room.
    remove(timerRoomId: string) {
      load();
      sources.announceEnd(timerRoomId);
      commit(links.filter((entry) => entry.timerRoomId !== timerRoomId));
    },
  };
}

export type RoomDisplayLinks = ReturnType<typeof createRoomDisplayLinks>;

export const roomDisplayLinks: RoomDisplayLinks = createRoomDisplayLinks({
  now: () => Date.now(),
  read: () => readSession(ROOM_DISPLAY_LINKS_KEY),
  write: (text) => void writeSession(ROOM_DISPLAY_LINKS_KEY, text),
  announceEnd: (timerRoomId) =>
    window.dispatchEvent(new CustomEvent(ROOM_DISPLAY_END_EVENT, { detail: timerRoomId })),
});

export const getRoomDisplayLinks = (): readonly RoomDisplayLink[] => roomDisplayLinks.getLinks();

export function useRoomDisplayLinks(): readonly RoomDisplayLink[] {
  return useSyncExternalStore(roomDisplayLinks.subscribe, getRoomDisplayLinks, getRoomDisplayLinks);
}

// Follows the announced ends of links; the detail is the room id.
export function onRoomDisplayEnd(listener: (timerRoomId: string) => void): () => void {
  const handler = (event: Event) => {
    const { detail } = event as CustomEvent<unknown>;
    if (isText(detail)) listener(detail);
  };
  window.addEventListener(ROOM_DISPLAY_END_EVENT, handler);
  return () => window.removeEventListener(ROOM_DISPLAY_END_EVENT, handler);
}
