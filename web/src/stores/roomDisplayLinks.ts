// Holds the place of the rooms' internet display links until they arrive: no room has a link.
export const roomDisplayLinks = {
  remove(_roomId: string): void {},
};
