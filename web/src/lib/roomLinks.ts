// What the collaboration page shares of a room: its role links, the invitation text for each
// and the length of its access window.
import type { RoomDescriptor } from "./room";

export interface RoleLink {
  label: string;
  url: string;
}

// A local room's observer link has no query of its own, so the quiz view starts one; a relay's
// links already carry their token in the query.
function quizLink(room: RoomDescriptor): string {
  return `${room.observerUrl}${room.transport === "local" ? "?" : "&"}view=quiz`;
}

export function roleLinks(room: RoomDescriptor): RoleLink[] {
  return [
    { label: "Event Lead", url: room.pastorUrl },
    { label: "Coordinator", url: room.protocolUrl },
    { label: "Operator", url: room.mediaUrl },
    { label: "Audience Display", url: room.observerUrl },
    { label: "Quiz Coordinator", url: quizLink(room) },
  ];
}

// Only a local room has a PIN to pass on; a relay room's links carry their own access.
export function invitationText(room: RoomDescriptor, link: RoleLink): string {
  return [
    `Koravent ${link.label} invitation`,
    "",
    "Open this link to join the event team:",
    link.url,
    ...(room.transport === "local" ? [`Room code: ${room.pin}`] : []),
    "",
    "Keep this invitation private.",
  ].join("\n");
}

// Whole hours of the room's lifetime, rounded half up.
export const accessHours = (room: RoomDescriptor) => Math.round(room.expiresInSeconds / 3600);
