// The four tiles of the collaboration page's connection status and the lines under them.
import type { BridgeStatus, RoomDescriptor } from "./room";
import { accessHours } from "./roomLinks";

export type TileState = "Ready" | "Check" | "Unavailable";

export interface ConnectionTile {
  title: string;
  state: TileState;
  note: string;
}

export interface TileInputs {
  room: RoomDescriptor;
  status: BridgeStatus;
  connected: boolean;
  online: boolean;
}

function internetTile({ room, online }: TileInputs): ConnectionTile {
  const title = "Internet";
  if (room.transport === "local") {
    return { title, state: "Ready", note: "Not required for offline fallback" };
  }
  return online
    ? { title, state: "Ready", note: "This computer is online" }
    : { title, state: "Check", note: "Connect this computer to the internet" };
}

function linkTile({ room, status, connected }: TileInputs): ConnectionTile {
  const title = room.transport === "cloud" ? "Secure relay" : "Local connection";
  if (status === "unavailable") {
    return { title, state: "Unavailable", note: "Room is no longer available" };
  }
  return connected
    ? { title, state: "Ready", note: "Communication is live" }
    : { title, state: "Check", note: "Reconnecting automatically" };
}

function privateRoomTile({ room, status }: TileInputs): ConnectionTile {
  const title = "Private room";
  if (status === "unavailable") {
    return { title, state: "Unavailable", note: "Create a new room and links" };
  }
  return {
    title,
    state: "Ready",
    note: `Active · ${Math.max(accessHours(room), 1)}h access window`,
  };
}

export function connectionTiles(inputs: TileInputs): ConnectionTile[] {
  return [
    internetTile(inputs),
    linkTile(inputs),
    privateRoomTile(inputs),
    { title: "Operator control", state: "Ready", note: "Requests require operator approval" },
  ];
}

export const deviceCountText = (count: number) =>
  `${count} authenticated device${count === 1 ? "" : "s"}`;
