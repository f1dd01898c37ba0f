// Room timers in a plain browser: two pages of one origin run the same rooms, the room display
// follows one room, the ninth room cannot be made and a running room survives a reload.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { clockSeconds, openShellPage, usePreviewBrowser, waitFor } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1280, height: 900 });

const card = (page, name) =>
  page.locator("article[data-room-id]", { has: page.getByLabel(`${name} room name`) });
const stateOf = (page, name) => card(page, name).getByTestId("room-state").textContent();
const clockOf = async (page, name) =>
  clockSeconds(await card(page, name).getByTestId("room-clock").textContent());

const waitForState = (page, name, state) =>
  waitFor(async () => (await stateOf(page, name).catch(() => null)) === state, {
    what: `${name} to read "${state}"`,
    timeoutMs: 15_000,
  });

async function addRoom(page, name) {
  await page.getByLabel("New room name").fill(name);
  await page.getByRole("button", { name: "Add room" }).click();
  await card(page, name).waitFor({ timeout: 10_000 });
}

describe("room timers across pages", () => {
  it("run alike in two pages, show on the room display and keep running over a reload", async () => {
    await web.withContext(async (context) => {
      const a = await openShellPage(context, web.baseUrl, "/rooms");
      const b = await openShellPage(context, web.baseUrl, "/rooms");
      await a.getByText("No timer rooms yet").waitFor({ timeout: 10_000 });

      await addRoom(a, "Kids Church");
      assert.equal(
        await a.getByLabel("New room name").inputValue(),
        "",
        "a created room clears the field",
      );
      await card(a, "Kids Church").getByRole("button", { name: "Start" }).click();
      await waitForState(b, "Kids Church", "running");
      await waitFor(async () => (await clockOf(b, "Kids Church")) < 300, {
        what: "the other page's clock to count down",
      });

      await card(b, "Kids Church").getByRole("button", { name: "Pause" }).click();
      await waitForState(a, "Kids Church", "paused");
      await card(a, "Kids Church")
        .getByRole("button", { name: "Resume" })
        .waitFor({ timeout: 5000 });

      const id = await card(a, "Kids Church").getAttribute("data-room-id");
      const display = await context.newPage();
      await display.goto(`${web.baseUrl}/room-display?room=${encodeURIComponent(id)}`);
      const canvas = display.getByTestId("room-timer-canvas");
      await canvas.waitFor({ timeout: 30_000 });
      const pausedClock = await card(a, "Kids Church").getByTestId("room-clock").textContent();
      await waitFor(
        async () => (await canvas.textContent()) === `Kids Church${pausedClock}paused`,
        {
          what: "the room display to show the name, the paused clock and its state",
        },
      );
      await display.goto(`${web.baseUrl}/room-display?room=no-such-room`);
      await display.getByText("Waiting for this Koravent room…").waitFor({ timeout: 30_000 });

      await card(a, "Kids Church").getByRole("button", { name: "Resume" }).click();
      await waitForState(b, "Kids Church", "running");
      await b.reload();
      await waitForState(b, "Kids Church", "running");
    });
  });

  it("refuses a ninth room", async () => {
    await web.withContext(async (context) => {
      const page = await openShellPage(context, web.baseUrl, "/rooms");
      for (let room = 1; room <= 8; room += 1) await addRoom(page, `Room ${room}`);
      await page.getByLabel("New room name").fill("Room 9");
      assert.equal(await page.getByRole("button", { name: "Add room" }).isDisabled(), true);
      assert.equal(await page.getByTestId("summary-rooms").textContent(), "8rooms");
      assert.equal(await page.locator("article[data-room-id]").count(), 8);
    });
  });
});
