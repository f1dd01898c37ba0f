// Question files through the quiz page's file field in the real program, under its security
// policy: the four fixtures, and a workbook whose sheet part is compressed and far over 512 KiB
// (read-excel-file's own unzip would hand that part to a blob: worker, which the policy
// refuses). Each read ends in the import confirmation, which is then cancelled.
import assert from "node:assert/strict";
import fs from "node:fs";
import { fileURLToPath } from "node:url";
import { before, describe, test } from "node:test";

import {
  emptyPartsArchive,
  inflatingWordDocument,
  inflatingWorkbook,
  largeWorkbook,
  longWordQuiz,
  padded,
} from "../../scripts/quiz-import-fixtures.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";

const fixtureDir = fileURLToPath(
  new URL("../../web/src/lib/quizImport/fixtures/", import.meta.url),
);
const fixture = (name) => fs.readFileSync(`${fixtureDir}${name}`);

// Hands the bytes to the file field as a picked file would arrive, then reports what the page
// shows: the confirmation's title and text, or the error box.
const CHOOSE = `
  const [base64, name] = arguments;
  const done = arguments[arguments.length - 1];
  const bytes = Uint8Array.from(atob(base64), (char) => char.charCodeAt(0));
  const input = document.querySelector('input[aria-label="Question file"]');
  const transfer = new DataTransfer();
  transfer.items.add(new File([bytes], name));
  input.files = transfer.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
  const deadline = Date.now() + 30000;
  const look = () => {
    const dialog = document.querySelector('[role="dialog"]');
    const alert = document.querySelector('[role="alert"]');
    if (dialog) done({ dialog: dialog.textContent });
    else if (alert) done({ error: alert.textContent });
    else if (Date.now() > deadline) done({ error: "nothing shown" });
    else setTimeout(look, 50);
  };
  look();`;
const CANCEL = `
  const dialog = document.querySelector('[role="dialog"]');
  const cancel = [...dialog.querySelectorAll("button")].find((b) => b.textContent.trim() === "Cancel");
  cancel.click();
  return true;`;

describe("question import in the desktop program", () => {
  const program = useRunningProgram();
  let app;

  before(async () => {
    app = program.app;
    await waitFor(
      () => app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
      { what: "the shell" },
    );
    await app.execute(`location.assign("/quiz"); return true;`);
    await waitFor(
      () => app.execute(`return !!document.querySelector('input[aria-label="Question file"]');`),
      { timeoutMs: 15_000, what: "the question file field" },
    );
  });

  const choose = async (bytes, name) => {
    const shown = await app.executeAsync(CHOOSE, [bytes.toString("base64"), name], 60_000);
    if (shown.dialog !== undefined) {
      await app.execute(CANCEL);
      await waitFor(() => app.execute(`return !document.querySelector('[role="dialog"]');`), {
        what: "the confirmation to close",
      });
    }
    return shown;
  };

  for (const [name, title, expected] of [
    ["quiz-import.csv", "Import 3 questions?", 'holds the "Eternal City" name?'],
    ["quiz-import.xlsx", "Import 3 questions?", "2026-05-03"],
    ["quiz-import.docx", "Import 2 questions?", "Needs review"],
    ["quiz-import.pdf", "Import 2 questions?", "Correct: A — Paris"],
  ]) {
    test(`${name} reaches the confirmation`, async () => {
      const shown = await choose(fixture(name), name);
      assert.equal(shown.error, undefined, shown.error);
      assert.ok(shown.dialog.includes(title), shown.dialog);
      assert.ok(shown.dialog.includes(expected), shown.dialog);
    });
  }

  test("a workbook with a compressed part over 512 KiB is read without a blob: worker", async () => {
    const shown = await choose(largeWorkbook(500), "large-deck.xlsx");
    assert.equal(shown.error, undefined, shown.error);
    assert.ok(shown.dialog.includes("Import 100 questions?"), shown.dialog);
    assert.ok(shown.dialog.includes("Only the first 100 questions were imported."));
  });

  test("a small workbook whose one cell unpacks to 40 MB is refused with what is wrong with it", async () => {
    const bytes = inflatingWorkbook(40);
    assert.ok(bytes.length < 60_000, `${bytes.length} bytes`);
    const shown = await choose(bytes, "hostile-deck.xlsx");
    assert.equal(
      shown.error,
      "This file unpacks to far more data than any document of its size, so it was not read.",
    );
    // The page is usable at once: a real deck still reaches its confirmation.
    const next = await choose(fixture("quiz-import.csv"), "quiz-import.csv");
    assert.ok(next.dialog?.includes("Import 3 questions?"), next.error);
  });

  test("a Word file and a workbook of 40 MB of text padded with 70,000 zero bytes are refused unread", async () => {
    for (const [bytes, name] of [
      [padded(inflatingWordDocument(40)), "padded-deck.docx"],
      [padded(inflatingWorkbook(40)), "padded-deck.xlsx"],
    ]) {
      assert.ok(bytes.length < 120_000, `${bytes.length} bytes`);
      const shown = await choose(bytes, name);
      assert.equal(shown.error, "This file is damaged and cannot be read.", name);
      // A real deck still reaches its confirmation, and clears the error before the next file.
      const next = await choose(fixture("quiz-import.csv"), "quiz-import.csv");
      assert.ok(next.dialog?.includes("Import 3 questions?"), next.error);
    }
  });

  test("a 143 KB Word quiz whose text part unpacks to 5 MB reaches the confirmation", async () => {
    const shown = await choose(longWordQuiz(12_000), "long-quiz.docx");
    assert.equal(shown.error, undefined, shown.error);
    assert.ok(shown.dialog.includes("Import 100 questions?"), shown.dialog);
    assert.ok(shown.dialog.includes("Only the first 100 questions were imported."), shown.dialog);
  });

  test("a file of 10,001 parts and a file of the other kind are told what is wrong", async () => {
    for (const [bytes, name, sentence] of [
      [
        emptyPartsArchive(10_001),
        "parts.docx",
        "This file holds more parts than any Word document or workbook, so it was not read.",
      ],
      [
        fixture("quiz-import.xlsx"),
        "quiz-import.docx",
        "This file is an Excel workbook, not a Word document; rename it to end in .xlsx.",
      ],
      [
        fixture("quiz-import.docx"),
        "quiz-import.xlsx",
        "This file is a Word document, not an Excel workbook; rename it to end in .docx.",
      ],
    ]) {
      const shown = await choose(bytes, name);
      assert.equal(shown.error, sentence, name);
    }
  });
});
