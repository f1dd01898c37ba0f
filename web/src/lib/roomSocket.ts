// A room's own media socket, as the main window's bridge and the collaboration page open it:
// only the slot's current socket is heard (one that was replaced or closed says nothing more),
// and its close tells a room gone for good (the relay's room-lost close) from a drop worth
// trying again.
import { isRoomLostClose, ownSocketUrl, type RoomDescriptor } from "./room";

const SOCKET_OPEN = 1;

// The part of a WebSocket the room's senders use.
export interface RoomSocket {
  readonly readyState: number;
  onopen: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  send(frame: string): void;
  close(): void;
}

// What the slot's current socket does.
export interface RoomSocketEvents {
  opened(socket: RoomSocket): void;
  received(data: unknown): void;
  // The socket could not even be created.
  couldNotOpen(): void;
  // It closed, and another try may reach the room.
  dropped(): void;
  // The relay closed it saying the room is gone for good.
  roomLost(): void;
}

export function createRoomSocketSlot(openSocket: (url: string) => RoomSocket) {
  let socket: RoomSocket | null = null;
  return {
    // Opens the room's own socket; `events` hear it for as long as it is the slot's.
    open(room: RoomDescriptor, events: RoomSocketEvents) {
      let opening: RoomSocket;
      try {
        opening = openSocket(ownSocketUrl(room));
      } catch {
        events.couldNotOpen();
        return;
      }
      socket = opening;
      opening.onopen = () => {
        if (socket === opening) events.opened(opening);
      };
      opening.onclose = (event) => {
        if (socket !== opening) return;
        if (isRoomLostClose(event)) events.roomLost();
        else events.dropped();
      };
      opening.onmessage = (event) => {
        if (socket === opening) events.received(event.data);
      };
    },
    isOpen: () => socket?.readyState === SOCKET_OPEN,
    // Closes the slot's socket; nothing it does afterwards is heard.
    close() {
      const closing = socket;
      socket = null;
      closing?.close();
    },
  };
}
