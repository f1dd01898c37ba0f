// The ProPresenter bridge through the real program, against a stand-in ProPresenter on
// 127.0.0.1: the settings page's connection test and macro pickers, then the macros fired at a
// programme's launch, its item's start and its end, once each, with the stage display open.
import assert from "node:assert/strict";
import http from "node:http";
import { once } from "node:events";
import { after, before, describe, test } from "node:test";

import { readyProgramme } from "../lib/readyProgramme.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CHOOSE, CLICK, MAIN_TEXT, SHELL_READY } from "./pageScripts.mjs";

const PROGRAMME_ID = "prg-e2e-propresenter";
// ProPresenter's API, as far as Koravent uses it: its macro entries carry the id as an object.
const MACROS = [
  { id: { uuid: "M-WALKIN", name: "Walk in", index: 0 }, color: {} },
  { id: { uuid: "M-CLOSE", name: "Close", index: 1 }, color: {} },
];

function startStandIn() {
  const requests = [];
  const server = http.createServer((request, response) => {
    requests.push(request.url);
    if (request.url === "/v1/macros") {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(JSON.stringify(MACROS));
    } else if (/^\/v1\/macro\/[^/]+\/trigger$/.test(request.url)) {
      response.writeHead(204);
      response.end();
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return { server, requests };
}

describe("ProPresenter in the desktop program", () => {
  const program = useRunningProgram();
  const standIn = startStandIn();
  let port;

  const mainShows = (text) =>
    waitFor(async () => (await program.app.execute(MAIN_TEXT)).includes(text), {
      timeoutMs: 15_000,
      what: `the text ${text}`,
    });
  const click = (text, scope = "main") =>
    waitFor(() => program.app.execute(CLICK, [text, scope]), { what: `the button ${text}` });
  const choose = (label, option) =>
    waitFor(() => program.app.execute(CHOOSE, [label, option]), { what: `${option} in ${label}` });
  const triggers = () => standIn.requests.filter((url) => url.endsWith("/trigger"));

  before(async () => {
    standIn.server.listen(0, "127.0.0.1");
    await once(standIn.server, "listening");
    port = standIn.server.address().port;
    await waitFor(() => program.app.execute(SHELL_READY), { what: "the shell" });
    const programme = readyProgramme(PROGRAMME_ID, [
      ["Welcome", 300],
      ["Sermon", 1200],
    ]);
    programme.items[0].proPresenterMacroId = "M-ITEM";
    await program.app.execute(
      `localStorage.setItem("koravent.programmes.v1", arguments[0]);
       localStorage.setItem("koravent.settings.v1", arguments[1]);
       location.assign("/settings");`,
      [
        JSON.stringify([programme]),
        JSON.stringify({
          revision: 1,
          updatedAt: Date.now(),
          settings: { proPresenterEnabled: true, proPresenterHost: "127.0.0.1", proPresenterPort: port },
        }),
      ],
    );
    await waitFor(() => program.app.execute(SHELL_READY), { what: "the settings page" });
  });

  after(() => {
    if (standIn.server.listening) standIn.server.close();
    standIn.server.closeAllConnections();
  });

  test("tests the connection and offers the macros", async () => {
    await click("Test connection");
    await mainShows("Connected. Found 2 macros.");
    assert.deepEqual(standIn.requests, ["/v1/macros"]);
    await choose("When programme launches", "Walk in");
    await choose("When programme ends", "Close");
    const stored = JSON.parse(
      await program.app.execute(`return localStorage.getItem("koravent.settings.v1");`),
    );
    assert.equal(stored.settings.proPresenterLaunchMacroId, "M-WALKIN");
    assert.equal(stored.settings.proPresenterEndMacroId, "M-CLOSE");
  });

  test("fires the launch, item and end macros once each, in order", async () => {
    const opened = await program.app.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__koraventOutputWindows.openOutputWindow("/display", null, "stage-display").then(
         () => done(true), (error) => done(String(error)));`,
    );
    assert.equal(opened, true);
    await waitFor(
      async () => (await program.app.call("window:get_all_windows")).length === 2,
      { what: "the stage display" },
    );

    await program.app.execute(`location.assign(arguments[0]);`, [
      `/programmes/${PROGRAMME_ID}/start`,
    ]);
    await mainShows("Pre-live check.");
    await click("Launch Programme");
    await mainShows("Item 0 of 2");
    await waitFor(() => triggers().length === 1, { what: "the launch macro" });
    await click("Start first item");
    await mainShows("Item 1 of 2");
    await waitFor(() => triggers().length === 2, { what: "the item macro" });
    await click("End programme", "main header");
    await click("End Programme", '[role="dialog"]');
    await waitFor(() => triggers().length === 3, { what: "the end macro" });
    // Nothing more arrives: no window fired any macro twice.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    assert.deepEqual(triggers(), [
      "/v1/macro/M-WALKIN/trigger",
      "/v1/macro/M-ITEM/trigger",
      "/v1/macro/M-CLOSE/trigger",
    ]);
  });

  test("tells the operator when ProPresenter is gone", async () => {
    standIn.server.close();
    standIn.server.closeAllConnections();
    await program.app.execute(`location.assign("/settings");`);
    await waitFor(() => program.app.execute(SHELL_READY), { what: "the settings page" });
    await click("Test connection");
    await mainShows("Koravent could not reach ProPresenter on this network.");
  });
});
