// The quiz page in a plain browser: importing a Word deck whose key needs review, the sample
// CSV's confirmation and its cancel, a game with a pass, and the report and sample downloads.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, it } from "node:test";

import { usePreviewBrowser, waitFor, webDir } from "./harness.mjs";

const web = usePreviewBrowser({ width: 1400, height: 1000 });

const fixture = (name) => path.join(webDir, "src/lib/quizImport/fixtures", name);
const sampleCsv = path.join(webDir, "public/koravent-sample-quiz.csv");
const sampleXlsx = path.join(webDir, "public/koravent-sample-quiz.xlsx");

const button = (scope, name) => scope.getByRole("button", { name, exact: true });
const region = (page, name) => page.getByRole("region", { name, exact: true });
const waitForText = (locator, text) =>
  waitFor(async () => (await locator.textContent())?.includes(text), {
    timeoutMs: 15_000,
    what: `the text ${text}`,
  });

async function openQuiz(context) {
  const page = await context.newPage();
  // Every browser confirmation of the page is answered yes.
  page.on("dialog", (dialog) => void dialog.accept());
  await page.goto(`${web.baseUrl}/quiz`);
  await page.getByRole("heading", { name: "Question timer" }).waitFor({ timeout: 15_000 });
  return page;
}

async function chooseQuestions(page, file) {
  await page.getByLabel("Question file").setInputFiles(file);
  const confirm = page.getByRole("dialog");
  await confirm.waitFor({ timeout: 20_000 });
  return confirm;
}

async function importDeck(page, file) {
  const confirm = await chooseQuestions(page, file);
  await button(confirm, "Replace deck and import").click();
  await confirm.waitFor({ state: "detached" });
}

const deckCount = (page) => region(page, "Question deck").getByText(/^\d+\/100$/);

// The review's launch button, read and the review closed again.
async function launchEnabled(page) {
  await button(page, "Review and start").click();
  const review = page.getByRole("dialog", { name: "Pre-game review" });
  const enabled = await button(review, "Launch quiz").isEnabled();
  await button(review, "Continue editing").click();
  return enabled;
}

async function download(page, click) {
  const [file] = await Promise.all([page.waitForEvent("download"), click()]);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(await file.path()) };
}

describe("quiz page", () => {
  it("imports a Word deck for review and holds the launch until its key is marked", async () => {
    await web.withContext(async (context) => {
      const page = await openQuiz(context);
      const confirm = await chooseQuestions(page, fixture("quiz-import.docx"));
      await waitForText(confirm, "Needs review");
      await waitForText(confirm, "quiz-import.docx passed validation.");
      await button(confirm, "Replace deck and import").click();
      await confirm.waitFor({ state: "detached" });
      assert.equal(
        await region(page, "Question deck").getByLabel("Quiz name").inputValue(),
        "quiz-import",
      );
      assert.equal(await launchEnabled(page), false);

      // Open each question in turn until the one without a key; mark its first choice.
      const deck = region(page, "Question deck");
      const count = Number((await deckCount(page).textContent()).split("/")[0]);
      let marked = 0;
      for (let number = 1; number <= count; number += 1) {
        await button(deck, number === 1 ? "Question 1 · On stage" : `Question ${number}`).click();
        if (await deck.getByText(/^Correct answer missing/).isVisible()) {
          await deck.getByRole("radio", { name: "Correct answer A" }).check();
          marked += 1;
        }
      }
      assert.equal(marked, 1);
      assert.equal(await launchEnabled(page), true);
    });
  });

  it("shows the sample CSV's first ten questions, and Cancel keeps the deck", async () => {
    await web.withContext(async (context) => {
      const page = await openQuiz(context);
      await importDeck(page, fixture("quiz-import.csv"));
      const before = await deckCount(page).textContent();

      const confirm = await chooseQuestions(page, sampleCsv);
      await waitForText(confirm.getByRole("heading"), "Import 30 questions?");
      assert.equal(
        await confirm
          .getByRole("list", { name: "Questions to import" })
          .getByRole("listitem")
          .count(),
        10,
      );
      await waitForText(confirm, "…and 20 more");
      await button(confirm, "Cancel").click();
      await confirm.waitFor({ state: "detached" });
      assert.equal(await deckCount(page).textContent(), before);

      await importDeck(page, sampleCsv);
      await waitForText(deckCount(page), "30/100");
    });
  });

  it("plays a game with a pass, then downloads both reports and both samples", async () => {
    await web.withContext(async (context) => {
      const page = await openQuiz(context);
      await importDeck(page, sampleCsv);
      const setup = region(page, "Game setup");
      await button(setup, "Add contestant").click();
      await button(setup, "Add contestant").click();
      await button(page, "Review and start").click();
      await button(page.getByRole("dialog"), "Launch quiz").click();
      await waitForText(page.getByRole("region", { name: "Quiz is live" }), "Quiz is live");

      const control = region(page, "Live control");
      // The first question's answer is B (Genesis): Exodus misses.
      await control.getByRole("button", { name: /^A\s*Exodus$/ }).click();
      await button(control, "Lock final answer").click();
      await button(control, "Reveal correct answer").click();
      await waitForText(control, "Incorrect · Correct answer: B");
      await control.getByLabel("Pass question to…").selectOption({ label: "Contestant 3" });
      await waitForText(control, "Passed Question 1 of 30 · Playing for Contestant 3");
      await control.getByRole("button", { name: /^B\s*Genesis$/ }).click();
      await button(control, "Lock final answer").click();
      await button(control, "Reveal correct answer").click();
      await waitForText(control, "Correct · +50 points for Contestant 3");
      assert.equal(await control.getByLabel("Pass question to…").count(), 0);

      await button(page, "End quiz").click();
      await waitForText(page.getByRole("region", { name: "Quiz complete" }), "Quiz complete");
      const history = region(page, "Completed quizzes");
      await waitForText(history, "3 contestants · 1/2 correct");

      const csv = await download(page, () => button(history, "Detailed CSV").click());
      assert.equal(csv.name, "Koravent-quiz-report.csv");
      assert.ok(csv.bytes.toString("utf8").startsWith('"Quiz","koravent-sample-quiz"'));
      await waitForText(history, "CSV report downloaded.");
      const pdf = await download(page, () => button(history, "Detailed PDF").click());
      assert.equal(pdf.name, "Koravent-quiz-report.pdf");
      assert.equal(pdf.bytes.subarray(0, 5).toString("latin1"), "%PDF-");
      await waitForText(history, "PDF report downloaded.");

      const questions = region(page, "Questions");
      for (const [label, file] of [
        ["Sample Excel", sampleXlsx],
        ["Sample CSV", sampleCsv],
      ]) {
        const sample = await download(page, () => button(questions, label).click());
        assert.equal(sample.name, path.basename(file).replace("koravent", "Koravent"));
        assert.ok(sample.bytes.equals(fs.readFileSync(file)), label);
        await waitForText(questions, `${sample.name} downloaded.`);
      }
    });
  });
});
