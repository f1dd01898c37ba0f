// Room timers on stage screens in the running program, with two monitors described to it: a
// room put on the second monitor opens there, follows the room's start and pause, and the
// screen goes back to the main timer when unassigned or when the room is removed.
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { useRunningProgram, waitFor } from "./harness.mjs";
import { CHOOSE, CLICK, STORED } from "./pageScripts.mjs";
import { CARD, CARD_CLOCK, roomsPage, ROOMS_KEY } from "./roomsPage.mjs";

// Read by the program as it starts: Xvfb shows GDK one monitor only.
process.env.KORAVENT_TEST_MONITORS = "1920x1080+0+0,1280x720+1920+0";

const ROOM = "Breakout";
const OUTPUTS_KEY = "koravent.outputs.live.v1";
const SECOND_MONITOR = `
  const select = document.querySelector('select[aria-label="' + arguments[0] + '"]');
  return [...(select?.options ?? [])].find((option) => option.value === "monitor-1920-0")?.textContent ?? null;`;
const CANVAS = `
  const canvas = document.querySelector('[data-testid="output-canvas"]');
  return canvas && {
    face: canvas.dataset.face,
    digits: canvas.querySelector('[data-testid="stage-digits"]')?.textContent ?? null,
    text: canvas.textContent,
  };`;

describe("room timers on stage screens", () => {
  const program = useRunningProgram();
  let app;
  let mainHandle;
  let outputHandle;
  let outputLabel;

  const inMain = (script, args) => app.execute(script, args);
  const click = async (text) =>
    assert.equal(await inMain(CLICK, [text, CARD]), true, `the card's "${text}" button`);
  const choose = async (optionText) =>
    assert.equal(await inMain(CHOOSE, [`${ROOM} screen assignment`, optionText]), true);
  const outputCanvas = () => app.inWindow(outputHandle, () => app.execute(CANVAS));
  const waitForCanvas = (accept, what) =>
    waitFor(
      async () => {
        const canvas = await outputCanvas();
        return canvas && accept(canvas) ? canvas : undefined;
      },
      { timeoutMs: 15_000, what },
    );
  const roomOutputs = async () =>
    ((await inMain(STORED, [OUTPUTS_KEY]))?.outputs ?? []).filter(
      (output) => output.source.kind === "room",
    );

  before(async () => {
    app = program.app;
    mainHandle = await app.request("GET", "/window");
    await roomsPage(app).addRoom(ROOM);
  });

  test("a room put on the second monitor opens there and shows its name and clock", async () => {
    const monitor = await waitFor(() => inMain(SECOND_MONITOR, [`${ROOM} screen assignment`]), {
      what: "the second monitor in the room's selector",
    });
    assert.match(monitor, /^.+ · 1280×720$/);
    await choose(monitor);
    const [output] = await waitFor(
      async () => {
        const shown = await roomOutputs();
        return shown.length === 1 ? shown : undefined;
      },
      { what: "an output showing the room" },
    );
    assert.equal(output.monitorId, "monitor-1920-0");
    outputLabel = `koravent-output-${output.id}`;

    await waitFor(() => inMain(CLICK, ["Identify screen", CARD]), { what: "Identify screen" });
    await waitFor(async () => (await app.call("window:get_all_windows")).includes(outputLabel), {
      what: `the window ${outputLabel}`,
    });
    outputHandle = await waitFor(
      async () =>
        (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
      { what: "the output window's handle" },
    );
    // The identify card shows first; the room follows it.
    const canvas = await waitForCanvas((shown) => shown.face === "timer", "the room on the output");
    assert.equal(canvas.digits, "05:00");
    assert.ok(canvas.text.includes(ROOM), `the output shows the room's name: ${canvas.text}`);
  });

  test("the output counts when the room starts in the main window and stops when it pauses", async () => {
    await click("Start");
    await waitForCanvas((shown) => shown.digits !== "05:00", "the output to count down");
    await click("Pause");
    const paused = await waitFor(
      async () => {
        const card = await inMain(CARD_CLOCK);
        const shown = await outputCanvas();
        return shown?.digits === card ? card : undefined;
      },
      { what: "the output to show the paused clock" },
    );
    await sleep(1200);
    assert.equal((await outputCanvas()).digits, paused, "a paused room stands still");
  });

  test("Not assigned returns the screen to the main timer; removing the room keeps it there", async () => {
    await choose("Not assigned");
    await waitForCanvas((shown) => !shown.text.includes(ROOM), "the output to show the main timer");
    assert.deepEqual(await roomOutputs(), []);

    const monitor = await inMain(SECOND_MONITOR, [`${ROOM} screen assignment`]);
    await choose(monitor);
    await waitForCanvas((shown) => shown.text.includes(ROOM), "the room back on the output");
    await click("Reset");
    await waitFor(() => inMain(CLICK, ["Remove", CARD]), { what: "Remove" });
    await waitFor(() => inMain(CLICK, ["Remove room", '[role="dialog"]']), { what: "Remove room" });
    await waitFor(async () => (await inMain(STORED, [ROOMS_KEY]))?.rooms.length === 0, {
      what: "the room to be gone",
    });
    assert.deepEqual(await roomOutputs(), []);
    const canvas = await waitForCanvas((shown) => !shown.text.includes(ROOM), "the main timer");
    assert.notEqual(canvas.face, "room-unavailable");
  });
});
