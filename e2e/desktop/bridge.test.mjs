// The main window, the page bridge and the framework's window commands, in one running program.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { useRunningProgram, waitFor } from "./harness.mjs";

describe("a running program", () => {
  const program = useRunningProgram();

  test("opens its main window on the app origin with the product title", async () => {
    assert.match(await program.app.url(), /^koravent:\/\/localhost\//);
    // The start page's own title, which the page sets once it has drawn.
    await waitFor(async () => (await program.app.title()) === "Koravent Live Event Timer", {
      what: "the start page's title",
    });
    const bridge = await program.app.execute(
      `const host = window.__KORAVENT_HOST__;
       return { label: host.label, invoke: typeof host.invoke, listen: typeof host.listen };`,
    );
    assert.deepEqual(bridge, {
      label: "main",
      invoke: "function",
      listen: "function",
    });
  });

  test("serves the root files from the app origin with their media types", async () => {
    const answers = await program.app.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.all(["/robots.txt", "/koravent-logo.png"].map(async (path) => {
         const response = await fetch(path);
         const bytes = new Uint8Array(await response.arrayBuffer());
         return [path, response.status, response.headers.get("content-type"), [...bytes.slice(0, 4)]];
       })).then(done, (error) => done(String(error)));`,
    );
    assert.deepEqual(answers, [
      ["/robots.txt", 200, "text/plain", [...Buffer.from("User")]],
      ["/koravent-logo.png", 200, "image/png", [0x89, 0x50, 0x4e, 0x47]],
    ]);
  });

  test("answers app_run_id with the run marker's content, the same each time", async () => {
    const first = await program.app.call("app_run_id");
    const second = await program.app.call("app_run_id");
    assert.equal(typeof first, "string");
    assert.match(first, new RegExp(`^${program.app.pid}-\\d+$`));
    assert.equal(second, first);
    assert.equal(program.profile.read("run-in-progress"), first);
  });

  test("answers the framework's version and window list", async () => {
    assert.equal(await program.app.call("app:version"), "0.22.10");
    assert.ok((await program.app.call("window:get_all_windows")).includes("main"));
  });

  const refusals = [
    {
      name: "a command name in the wrong letter case",
      command: "App_Run_Id",
      args: undefined,
    },
    { name: "a missing argument key", command: "save_quiz_report", args: {} },
    {
      name: "an argument of the wrong kind",
      command: "save_activity_log",
      args: { content: null },
    },
    { name: "an unknown command", command: "no_such_command", args: undefined },
    {
      name: "an unknown framework command",
      command: "window:no_such_command",
      args: {},
    },
  ];
  for (const { name, command, args } of refusals) {
    test(`rejects ${name} with a plain string`, async () => {
      const answer = await program.app.invoke(command, args);
      assert.equal(answer.ok, false, `${command} should be refused`);
      assert.equal(answer.errorType, "string");
      assert.notEqual(answer.error, "");
    });
  }

  describe("windows opened from the page", () => {
    test("an app-relative address opens a window that the window list names", async () => {
      const label = "koravent-output-test";
      await program.app.call("webview:create_webview_window", {
        label,
        url: "/display?output=test",
        title: "Koravent output",
        width: 640,
        height: 360,
      });
      const labels = await program.app.call("window:get_all_windows");
      assert.ok(labels.includes("main"));
      assert.ok(
        labels.includes(label),
        `window list: ${JSON.stringify(labels)}`,
      );
    });

    test("an absolute address is refused with a string and opens nothing", async () => {
      const before = await program.app.call("window:get_all_windows");
      const answer = await program.app.invoke("webview:create_webview_window", {
        label: "koravent-output-elsewhere",
        url: "https://example.org/",
      });
      assert.equal(answer.ok, false);
      assert.equal(answer.errorType, "string");
      assert.deepEqual(await program.app.call("window:get_all_windows"), before);
    });
  });
});
