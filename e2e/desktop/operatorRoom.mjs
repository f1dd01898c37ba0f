// The operator's side of a local room in the real program: the main window follows the room
// started through the page bridge, here while a quick timer runs on the live console.
import { waitFor } from "./harness.mjs";
import { CLICK, PATHNAME, SHELL_READY } from "./pageScripts.mjs";

export const TIMER_KEY = "koravent.timer.v1";
export const ACTIVITY_KEY = "koravent.activity.v1";

// The room was started after the window asked the host for one: loading a page again lets the
// window find it, as it does at every start of the program. The room lists the window's media
// connection once its first frame arrived; that entry is returned.
export async function windowJoinsRoom(app, pathname = "/") {
  await waitFor(() => app.execute(SHELL_READY), { timeoutMs: 20_000, what: "the shell" });
  await app.execute(`location.assign(arguments[0]);`, [pathname]);
  return waitFor(
    async () => {
      let answer;
      try {
        answer = await app.invoke("list_collaboration_devices");
      } catch {
        return false; // the driver asked the page that was unloading: ask the new one
      }
      if (!answer.ok) throw new Error(`list_collaboration_devices was refused: ${answer.error}`);
      return answer.value.find((device) => device.role === "media");
    },
    { timeoutMs: 20_000, what: "the main window's media connection" },
  );
}

// A quick timer of the set length started from the quick-timer page the window shows, running
// on the live console.
export async function startQuickTimer(app) {
  await waitFor(() => app.execute(CLICK, ["Start Timer", "main"]), {
    timeoutMs: 20_000,
    what: "the Start Timer button",
  });
  await waitFor(async () => (await app.execute(PATHNAME)) === "/live", {
    what: "the live console",
  });
}

// The window in its room, with a quick timer of the set length running on the live console.
export async function runQuickTimerInRoom(app) {
  await windowJoinsRoom(app, "/quick-timer");
  await startQuickTimer(app);
}
