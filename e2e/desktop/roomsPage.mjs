// The rooms page of the real program, driven as a person does: a room added by name, and its
// card's buttons and clock.
import assert from "node:assert/strict";

import { waitFor } from "./harness.mjs";
import { CLICK, OPEN_FROM_SIDEBAR, SHELL_READY } from "./pageScripts.mjs";

// The one room card the tests make.
export const CARD = `article[data-room-id]`;
export const ROOMS_KEY = "koravent.timer-rooms.v1";
export const LINKS_KEY = "koravent.room-display-links.v1";
// The connection word of the card's internet display link.
export const LINK_CONNECTION = `
  return document.querySelector('${CARD} [data-testid="room-link-connection"]')?.textContent ?? null;`;
export const OFFERS_NEW_LINK = `
  return [...document.querySelectorAll('${CARD} button')]
    .some((button) => button.textContent.trim() === "Create internet link");`;

// Types into the new room field as a person would, so React sees the change.
const TYPE_ROOM_NAME = `
  const field = document.querySelector('input[placeholder="e.g. Quiz Participant 1"]');
  if (!field) return false;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[0]);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  return true;`;
export const CARD_CLOCK = `return document.querySelector('${CARD} [data-testid="room-clock"]')?.textContent ?? null;`;

export function roomsPage(app) {
  const inMain = (script, args) => app.execute(script, args);
  return {
    // Opens "/rooms" from the sidebar and adds one room of this name, ready at 05:00.
    async addRoom(name) {
      await waitFor(() => inMain(SHELL_READY), { what: "the shell of the page" });
      assert.equal(await inMain(OPEN_FROM_SIDEBAR, ["/rooms"]), true);
      // Typed again on each try: a page drawn anew meanwhile has lost the name, and with it the
      // enabled button.
      await waitFor(
        async () =>
          (await inMain(TYPE_ROOM_NAME, [name])) && (await inMain(CLICK, ["Add room", "main"])),
        { what: "the rooms page with an enabled Add room" },
      );
      await waitFor(async () => (await inMain(CARD_CLOCK)) === "05:00", {
        what: "the room's card",
      });
    },
    // Clicks the card's enabled button with this text, waiting (bounded) until there is one.
    click: (text, within = CARD) =>
      waitFor(() => inMain(CLICK, [text, within]), { what: `the card's "${text}" button` }),
  };
}
