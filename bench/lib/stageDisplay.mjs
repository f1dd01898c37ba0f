// The stage display the display benchmarks draw: counting, with a ticker message, the clock box
// and the brand label, and how the real program opens it as a fullscreen output window.
import { reloadShell, waitFor } from "../../e2e/desktop/harness.mjs";

export const stageLook = {
  id: "stage-display",
  name: "Stage Display",
  type: "physical",
  monitorId: null,
  enabled: true,
  source: { kind: "main" },
  preset: "custom",
  overrides: { ticker: true },
  settings: { showCurrentTime: true, showBrandLabel: true, tickerPosition: "bottom" },
};

// The stored outputs and their live copy, as [key, text] pairs for local storage: a display
// takes its look from the live copy.
export function storedStageOutputs(now = Date.now()) {
  const outputs = [stageLook];
  return [
    ["koravent.outputs.v1", JSON.stringify(outputs)],
    ["koravent.outputs.live.v1", JSON.stringify({ revision: 100, updatedAt: now, outputs })],
  ];
}

export function countingTimer(now = Date.now()) {
  return {
    sessionId: "dv-bench",
    revision: 1,
    updatedAt: now,
    originalDuration: 1200,
    storedRemaining: 1200,
    endsAt: now + 1_200_000,
    startedAt: now,
    pausedAt: null,
    live: true,
    message: "PLEASE WRAP UP — WORSHIP TEAM TO THE STAGE",
    displayMode: "timer",
    warningMode: "automatic",
    customAmberAt: null,
    customBlinkAt: null,
  };
}

// In the program's main window: stores the stage output and a counting timer, loads the page again, opens the
// stage display the way the consoles do, and answers the stage window's driver handle once it
// shows its clock and ticker. The driver is left in the main window.
export async function openStageDisplay(app) {
  const mainHandle = await app.request("GET", "/window");
  await app.execute(`for (const [key, text] of arguments[0]) localStorage.setItem(key, text);`, [
    [...storedStageOutputs(), ["koravent.timer.v1", JSON.stringify(countingTimer())]],
  ]);
  await reloadShell(app);
  const stageHandle = await openStageWindow(app, mainHandle);
  await app.inWindow(stageHandle, () =>
    waitFor(
      () =>
        app.execute(
          `return document.querySelector('[data-testid="stage-clock"]') !== null &&
             document.querySelector('[data-testid="stage-ticker"]') !== null;`,
        ),
      { timeoutMs: 20_000, what: "the stage display's clock and ticker" },
    ),
  );
  return stageHandle;
}

// Opens the stage display's output window the way the consoles do, once the main window's
// output functions are there, and answers its driver handle. The driver stays in the main window.
export async function openStageWindow(app, mainHandle) {
  await waitFor(() => app.execute(`return window.__koraventOutputWindows !== undefined;`), {
    timeoutMs: 20_000,
    what: "the output window functions",
  });
  const opened = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display")
       .then(() => done(true), (error) => done(String(error)));`,
    [],
    20_000,
  );
  if (opened !== true) throw new Error(`the stage display did not open: ${opened}`);
  return waitFor(
    async () =>
      (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
    { timeoutMs: 20_000, what: "the stage window" },
  );
}
