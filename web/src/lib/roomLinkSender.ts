// The main window's sender of the room timers' internet display links: one socket per link into
// its relay room, a snapshot of the room every second, a fresh one whenever the relay asks, and
// "session-ended" when the link ends. Sockets, clock, links and room timers come in, so every
// path can be driven exactly.
import type { RoomDisplayLinks } from "../stores/roomDisplayLinks";
import type { TimerRoom } from "../stores/roomTimerTypes";
import { buildEnvelope, isCollaborationEnvelope, type RoomPayload } from "./protocol";
import { isRoomLostClose } from "./room";
import type { RoomSocket } from "./roomSocket";
import { roomLinkSnapshot } from "./roomLinkSnapshot";
import type { RoomClock } from "./roomSender";
import { parseJson } from "./storage";

export const LINK_SNAPSHOT_EVERY_MS = 1_000;
export const LINK_RETRY_MS = 2_000;
// Time for "session-ended" to leave before its socket closes.
export const LINK_END_CLOSE_MS = 100;
const SOCKET_OPEN = 1;

export interface RoomLinkSenderSources {
  openSocket(url: string): RoomSocket;
  clock: RoomClock;
  deviceId(): string;
  links: Pick<RoomDisplayLinks, "getLinks" | "subscribe" | "setConnection" | "remove">;
  // The room timers once this window has read them; null before, when a missing room proves
  // nothing.
  rooms(): readonly TimerRoom[] | null;
  subscribeRooms(listener: () => void): () => void;
  // Follows the announced ends of links.
  onEnd(listener: (timerRoomId: string) => void): () => void;
}

interface LinkRecord {
  timerRoomId: string;
  sessionId: string;
  socket: RoomSocket | null;
  cancelRetry: (() => void) | null;
  stopped: boolean;
}

// Only a secure socket leaves this computer; plain ws: is for a relay on this computer.
export function acceptedLinkSocketUrl(text: string): boolean {
  try {
    const url = new URL(text);
    return url.protocol === "wss:" || url.hostname === "127.0.0.1";
  } catch {
    return false;
  }
}

export function startRoomLinkSender(sources: RoomLinkSenderSources): () => void {
  const { clock, links } = sources;
  const records = new Map<string, LinkRecord>();
  let seenLinks = links.getLinks();
  let cancelTick: (() => void) | null = null;

  const linkOf = (timerRoomId: string) =>
    links.getLinks().find((link) => link.timerRoomId === timerRoomId);

  function send(record: LinkRecord, payload: RoomPayload) {
    const frame = buildEnvelope(record.sessionId, sources.deviceId(), payload, clock.now());
    record.socket!.send(JSON.stringify(frame));
  }

  function sendSnapshot(record: LinkRecord) {
    const room = sources.rooms()?.find((entry) => entry.id === record.timerRoomId);
    if (room === undefined || record.socket?.readyState !== SOCKET_OPEN) return;
    send(record, {
      type: "snapshot",
      snapshot: roomLinkSnapshot(record.sessionId, room, clock.now()),
    });
  }

  function receive(record: LinkRecord, data: unknown) {
    if (typeof data !== "string") return;
    const envelope = parseJson(data);
    if (!isCollaborationEnvelope(envelope) || envelope.sessionId !== record.sessionId) return;
    if (envelope.payload.type === "request-snapshot") sendSnapshot(record);
  }

  function connect(record: LinkRecord) {
    record.cancelRetry = null;
    const link = linkOf(record.timerRoomId);
    if (record.stopped || link === undefined || link.expiresAt <= clock.now()) {
      links.remove(record.timerRoomId);
      return;
    }
    links.setConnection(record.timerRoomId, "connecting");
    let socket: RoomSocket;
    try {
      if (!acceptedLinkSocketUrl(link.descriptor.mediaSocketUrl)) throw new Error("refused");
      socket = sources.openSocket(link.descriptor.mediaSocketUrl);
    } catch {
      // A link that can never connect stays unavailable until it ends or is made again.
      links.setConnection(record.timerRoomId, "unavailable");
      return;
    }
    record.socket = socket;
    socket.onopen = () => {
      if (record.socket !== socket) return;
      links.setConnection(record.timerRoomId, "connected");
      sendSnapshot(record);
    };
    socket.onmessage = (event) => {
      if (record.socket === socket) receive(record, event.data);
    };
    socket.onclose = (event) => {
      if (record.socket !== socket) return;
      record.socket = null;
      if (record.stopped) return;
      // The relay no longer has the room: final, until the link ends or is made again.
      if (isRoomLostClose(event)) {
        links.setConnection(record.timerRoomId, "unavailable");
        return;
      }
      links.setConnection(record.timerRoomId, "reconnecting");
      record.cancelRetry = clock.after(LINK_RETRY_MS, () => connect(record));
    };
  }

  function stop(record: LinkRecord) {
    record.stopped = true;
    record.cancelRetry?.();
    record.cancelRetry = null;
  }

  function followLinks() {
    const current = links.getLinks();
    seenLinks = current;
    for (const [timerRoomId, record] of records) {
      if (current.some((link) => link.timerRoomId === timerRoomId)) continue;
      stop(record);
      record.socket?.close();
      records.delete(timerRoomId);
    }
    const rooms = sources.rooms();
    if (rooms === null) return;
    // One removal at a time: its change of the list comes back here for the rest.
    const orphan = current.find((link) => !rooms.some((room) => room.id === link.timerRoomId));
    if (orphan !== undefined) {
      links.remove(orphan.timerRoomId);
      return;
    }
    for (const link of current) {
      if (records.has(link.timerRoomId)) continue;
      const record: LinkRecord = {
        timerRoomId: link.timerRoomId,
        sessionId: link.descriptor.sessionId,
        socket: null,
        cancelRetry: null,
        stopped: false,
      };
      records.set(link.timerRoomId, record);
      connect(record);
    }
  }

  // Matched against the links as last seen: by now the list may no longer hold the link.
  function endLink(timerRoomId: string) {
    const record = records.get(timerRoomId);
    if (record === undefined) return;
    if (!seenLinks.some((link) => link.timerRoomId === timerRoomId)) return;
    stop(record);
    const { socket } = record;
    if (socket?.readyState === SOCKET_OPEN) {
      send(record, { type: "session-ended" });
      clock.after(LINK_END_CLOSE_MS, () => socket.close());
    } else {
      socket?.close();
    }
    records.delete(timerRoomId);
  }

  function everySecond() {
    cancelTick = clock.after(LINK_SNAPSHOT_EVERY_MS, () => {
      records.forEach(sendSnapshot);
      everySecond();
    });
  }

  const stopEnds = sources.onEnd(endLink);
  const stopLinks = links.subscribe(followLinks);
  const stopRooms = sources.subscribeRooms(followLinks);
  followLinks();
  everySecond();

  // Unmounting leaves the relay rooms open: the links live on in session storage.
  return () => {
    stopEnds();
    stopLinks();
    stopRooms();
    cancelTick?.();
    for (const record of records.values()) {
      stop(record);
      record.socket?.close();
    }
    records.clear();
  };
}
