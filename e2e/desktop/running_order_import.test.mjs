// Running orders through the New Programme menu's Upload Document in the real program, under its
// security policy: one fixture of each kind, and a workbook whose sheet part is compressed and
// far over 512 KiB (read-excel-file's own unzip would hand it to a blob: worker, which the
// policy refuses). Each read ends in the builder of the new draft; the list page is then
// reached again from the sidebar, so the page and its violation listener stay the same.
import assert from "node:assert/strict";
import fs from "node:fs";
import { fileURLToPath } from "node:url";
import { before, describe, test } from "node:test";

import {
  inflatingWordDocument,
  inflatingWorkbook,
  longWordQuiz,
  padded,
} from "../../scripts/quiz-import-fixtures.mjs";
import { largeRunningOrderWorkbook } from "../../scripts/running-order-fixtures.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK, OPEN_FROM_SIDEBAR, PATHNAME, SHELL_READY, STORED } from "./pageScripts.mjs";

const fixtureDir = fileURLToPath(
  new URL("../../web/src/lib/runningOrderImport/fixtures/", import.meta.url),
);
const fixture = (name) => fs.readFileSync(`${fixtureDir}${name}`);

// Policy refusals and alerts are kept in the page: an open alert would stop the driver.
const WATCH = `
  window.__violations = [];
  document.addEventListener("securitypolicyviolation", (event) =>
    window.__violations.push(event.violatedDirective + " " + event.blockedURI));
  window.__alerts = [];
  window.alert = (text) => window.__alerts.push(String(text));
  return true;`;

// Hands the bytes to the menu's file chooser as a picked file arrives, then waits for the
// builder of a new programme or the error under the button.
const CHOOSE_DOCUMENT = `
  const [base64, name] = arguments;
  const done = arguments[arguments.length - 1];
  const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
  const input = document.querySelector('[role="dialog"] input[type="file"]');
  const transfer = new DataTransfer();
  transfer.items.add(new File([bytes], name));
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
  const deadline = Date.now() + 60000;
  const look = () => {
    const alert = document.querySelector('[role="dialog"] [role="alert"]');
    const nameField = [...document.querySelectorAll("main label")]
      .find((label) => label.textContent.trim().startsWith("Programme name"))
      ?.querySelector("input");
    if (/^\\/programmes\\/prg-/.test(location.pathname) && nameField) {
      done({ path: location.pathname, name: nameField.value });
    } else if (alert) done({ error: alert.textContent });
    else if (Date.now() > deadline) {
      const dialog = document.querySelector('[role="dialog"]')?.textContent ?? "no dialog";
      done({ error: "nothing shown at " + location.pathname + ": " + dialog });
    }
    else setTimeout(look, 50);
  };
  look();`;

describe("running-order import in the desktop program", () => {
  const program = useRunningProgram();
  let app;

  before(async () => {
    app = program.app;
    await waitFor(() => app.execute(SHELL_READY), { what: "the shell" });
    // Every page from here on is reached inside this document, which keeps the watch.
    await app.execute(WATCH);
  });

  // What the menu shows for the document: the new draft's builder, or the error under the button.
  const chooseDocument = async (bytes, name) => {
    await waitFor(() => app.execute(OPEN_FROM_SIDEBAR, ["/programmes"]), { what: "the sidebar" });
    await waitFor(() => app.execute(CLICK, ["New Programme", "main"]), { what: "the menu" });
    await waitFor(
      () => app.execute(`return !!document.querySelector('[role="dialog"] input[type="file"]');`),
      {
        what: "the file chooser",
      },
    );
    return app.executeAsync(CHOOSE_DOCUMENT, [bytes.toString("base64"), name], 90_000);
  };

  const importDocument = async (bytes, name) => {
    const shown = await chooseDocument(bytes, name);
    assert.equal(shown.error, undefined, shown.error);
    const [programme] = await app.execute(STORED, ["koravent.programmes.v1"]);
    assert.deepEqual([shown.path, shown.name], [`/programmes/${programme.id}`, programme.name]);
    return programme;
  };

  const alertsShown = (count) =>
    waitFor(
      async () => {
        const alerts = await app.execute(`return window.__alerts;`);
        return alerts.length >= count ? alerts : false;
      },
      { what: `alert ${count}` },
    );

  const cases = [
    ["running-order.docx", 15, "• Set a duration for “Q&A (30 s)”."],
    ["running-order.xlsx", 6, "• Row 8 has no title and was not imported."],
    ["running-order.pdf", 4, "• Set a duration for “Benediction”."],
  ];
  for (const [index, [name, count, warning]] of cases.entries()) {
    test(`${name} becomes a draft of ${count} items`, async () => {
      const programme = await importDocument(fixture(name), name);
      assert.equal(programme.name, "running order");
      assert.equal(programme.items.length, count);
      assert.deepEqual([programme.date, programme.startTime, programme.status], ["", "", "draft"]);
      const alerts = await alertsShown(index + 1);
      assert.ok(alerts[index].startsWith("Programme imported as a draft.\n\nPlease review:\n"));
      assert.ok(alerts[index].includes(warning), alerts[index]);
    });
  }

  test("a Word file and a workbook of 40 MB of text padded with 70,000 zero bytes are refused unread", async () => {
    const stored = await app.execute(STORED, ["koravent.programmes.v1"]);
    for (const [bytes, name] of [
      [padded(inflatingWordDocument(40)), "padded-order.docx"],
      [padded(inflatingWorkbook(40)), "padded-order.xlsx"],
    ]) {
      assert.ok(bytes.length < 120_000, `${bytes.length} bytes`);
      const shown = await chooseDocument(bytes, name);
      assert.equal(shown.error, "This file is damaged and cannot be read.", name);
      await app.execute(
        `document.querySelector('[role="dialog"] button[aria-label="Close"]').click(); return true;`,
      );
      await waitFor(() => app.execute(`return !document.querySelector('[role="dialog"]');`), {
        what: "the menu to close",
      });
    }
    assert.deepEqual(await app.execute(STORED, ["koravent.programmes.v1"]), stored);
  });

  test("a workbook with a compressed sheet part over 512 KiB is read without a blob: worker", async () => {
    const programme = await importDocument(largeRunningOrderWorkbook(300), "Large_Service.xlsx");
    assert.equal(programme.name, "Large Service");
    assert.equal(programme.items.length, 150);
    assert.deepEqual(programme.items[149].durationSeconds, 600);
    const alerts = await alertsShown(cases.length + 1);
    assert.ok(alerts.at(-1).includes("• Only the first 150 items were imported."), alerts.at(-1));
  });

  test("a 143 KB Word file whose text part unpacks to 5 MB becomes a draft of 150 items", async () => {
    const programme = await importDocument(longWordQuiz(12_000), "Long_Order.docx");
    assert.equal(programme.name, "Long Order");
    assert.equal(programme.items.length, 150);
    assert.equal(
      programme.items[149].title,
      "A) The first sentence of chapter 38, read at the opening",
    );
    await alertsShown(cases.length + 2);
  });

  test("nothing was refused by the security policy", async () => {
    assert.deepEqual(await app.execute(`return window.__violations;`), []);
    assert.match(await app.execute(PATHNAME), /^\/programmes\/prg-/);
  });
});
