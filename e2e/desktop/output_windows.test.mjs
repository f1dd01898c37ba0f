// Stage output windows in the running program: opening, focusing, closing all, and the refusal
// for a monitor that is not connected. Xvfb shows one 1920×1080 monitor at (0, 0).
import assert from "node:assert/strict";
import { before, describe, test } from "node:test";

import { useRunningProgram, waitFor } from "./harness.mjs";

const STAGE_LABEL = "koravent-output-stage-display";
const SHELL_READY = `return document.querySelector('nav[aria-label="Main"]') !== null;`;

describe("stage output windows", () => {
  const program = useRunningProgram();
  let app;
  let mainHandle;

  const windows = () => app.call("window:get_all_windows");
  // Runs one of the page's window functions and answers {ok, value} or {ok: false, error}.
  const windowFunction = (name, args) =>
    app.executeAsync(
      `const [name, args] = arguments;
       const done = arguments[arguments.length - 1];
       window.__koraventOutputWindows[name](...args).then(
         (value) => done({ ok: true, value: value ?? null }),
         (error) => done({ ok: false, error: String(error) }),
       );`,
      [name, args],
    );
  const waitForWindows = (expected) =>
    waitFor(async () => JSON.stringify((await windows()).sort()) === JSON.stringify(expected), {
      timeoutMs: 10_000,
      what: `the windows ${expected.join(", ")}`,
    });

  before(async () => {
    app = program.app;
    mainHandle = await app.request("GET", "/window");
    await waitFor(() => app.execute(SHELL_READY), {
      what: "the shell of the page",
    });
    await waitFor(() => app.execute(`return window.__koraventOutputWindows !== undefined;`), {
      what: "the page's window functions",
    });
  });

  test("lists the one monitor as the main display", async () => {
    const listed = await windowFunction("listMonitors", []);
    assert.deepEqual(listed, {
      ok: true,
      value: [
        {
          id: "monitor-0-0",
          name: "Main Display",
          width: 1920,
          height: 1080,
          scaleFactor: 1,
          x: 0,
          y: 0,
          primary: true,
        },
      ],
    });
  });

  test("opening the stage display creates a window covering the screen", async () => {
    const opened = await windowFunction("openOutputWindow", ["/display", null, "stage-display"]);
    assert.deepEqual(opened, { ok: true, value: { label: STAGE_LABEL } });
    await waitForWindows(["koravent-output-stage-display", "main"]);

    const stageHandle = await waitFor(
      async () =>
        (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
      { what: "the stage window's handle" },
    );
    await app.request("POST", "/window", { handle: stageHandle });
    try {
      const covered = await waitFor(
        async () => {
          const size = await app.execute(
            `return [window.screenX, window.screenY, window.innerWidth, window.innerHeight, document.readyState];`,
          );
          return size[2] === 1920 && size[3] === 1080 && size[4] === "complete" ? size : false;
        },
        { timeoutMs: 10_000, what: "the stage window at full screen size" },
      );
      assert.deepEqual(covered.slice(0, 4), [0, 0, 1920, 1080]);
      assert.match(await app.url(), /^koravent:\/\/localhost\/display/);
    } finally {
      await app.request("POST", "/window", { handle: mainHandle });
    }
  });

  test("opening it again focuses the open window and creates none", async () => {
    const again = await windowFunction("openOutputWindow", ["/display", null, "stage-display"]);
    assert.deepEqual(again, { ok: true, value: { label: STAGE_LABEL } });
    assert.deepEqual((await windows()).sort(), [STAGE_LABEL, "main"]);
  });

  test("an assigned monitor that is not listed is refused with its id, and no window opens", async () => {
    const refused = await windowFunction("openOutputWindow", [
      "/display",
      "monitor-1920-0",
      "hall",
    ]);
    assert.deepEqual(refused, {
      ok: false,
      error: "Assigned monitor is not currently available: monitor-1920-0",
    });
    assert.deepEqual((await windows()).sort(), [STAGE_LABEL, "main"]);
  });

  test("closing all output windows, the quiz display's too, leaves only the main window", async () => {
    const quiz = await windowFunction("openOutputWindow", ["/quiz-display", null, "quiz"]);
    assert.equal(quiz.ok, true);
    await waitForWindows(["koravent-output-quiz", STAGE_LABEL, "main"]);
    assert.deepEqual(await windowFunction("closeAllOutputWindows", []), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await windows(), ["main"]);
  });
});
