// The quiz in the real program: "Open stage display" makes the quiz's output window over the
// screen, the window follows every step taken in the main window, and the finished game's
// detailed CSV lands in Downloads. Xvfb shows one 1920×1080 monitor at (0, 0).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { before, describe, test } from "node:test";

import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK } from "./pageScripts.mjs";

const QUIZ_LABEL = "koravent-output-quiz";
const QUIZ_KEY = "koravent.quiz.signed-out.v2";

const slide = (number, prompt, options) => ({
  id: `desk-q${number}`,
  title: `Question ${number}`,
  prompt,
  durationSeconds: 30,
  options,
  correctIndex: 0,
  answerConfirmed: true,
  points: 200,
});

// A deck ready for launch, as the store keeps it; the store fills in every other field.
const readyQuiz = () => ({
  revision: 1,
  updatedAt: Date.now(),
  name: "Desk Quiz",
  slides: [
    slide(1, "Which river runs through Cairo?", ["Nile", "Rhine"]),
    slide(2, "How many days are in a week?", ["Seven", "Five"]),
  ],
  participants: [
    { id: "desk-ann", name: "Ann", score: 0, lifelinesUsed: [] },
    { id: "desk-ben", name: "Ben", score: 0, lifelinesUsed: [] },
  ],
  activeParticipantId: "desk-ann",
  phase: "setup",
});

const TEXT = `return document.body?.textContent ?? "";`;

describe("the quiz stage display in the desktop program", () => {
  const program = useRunningProgram();
  let app;
  let mainHandle;
  let stageHandle;

  const shows = (text) =>
    waitFor(async () => (await app.execute(TEXT)).includes(text), {
      timeoutMs: 15_000,
      what: `the text ${text}`,
    });
  const stageShows = (text) => app.inWindow(stageHandle, () => shows(text));
  const click = (text, scope = "main") =>
    waitFor(() => app.execute(CLICK, [text, scope]), { what: `the button ${text}` });

  before(async () => {
    app = program.app;
    mainHandle = await app.request("GET", "/window");
    await waitFor(
      () => app.execute(`return document.querySelector('nav[aria-label="Main"]') !== null;`),
      { what: "the shell" },
    );
    await app.execute(
      `localStorage.setItem(arguments[0], arguments[1]); location.assign("/quiz");`,
      [QUIZ_KEY, JSON.stringify(readyQuiz())],
    );
    await shows("Question timer");
    // The page's browser confirmations are answered yes.
    await app.execute(`window.confirm = () => true; return true;`);
  });

  test("launches and opens the stage display over the screen", async () => {
    await click("Review and start");
    await click("Launch quiz", '[role="dialog"]');
    await shows("Quiz is live");
    await click("Open stage display");
    await waitFor(async () => (await app.call("window:get_all_windows")).includes(QUIZ_LABEL), {
      what: "the quiz window",
    });
    stageHandle = await waitFor(
      async () =>
        (await app.request("GET", "/window/handles")).find((handle) => handle !== mainHandle),
      { what: "the quiz window's handle" },
    );
    await app.inWindow(stageHandle, async () => {
      const size = await waitFor(
        async () => {
          const seen = await app.execute(
            `return [window.screenX, window.screenY, window.innerWidth, window.innerHeight, document.readyState];`,
          );
          return seen[2] === 1920 && seen[3] === 1080 && seen[4] === "complete" ? seen : false;
        },
        { what: "the quiz window at full screen size" },
      );
      assert.deepEqual(size.slice(0, 4), [0, 0, 1920, 1080]);
      assert.match(await app.url(), /^koravent:\/\/localhost\/quiz-display$/);
      // The page names its window once it has rendered, a moment after the load.
      await waitFor(async () => (await app.title()) === "Quiz Display — Koravent", {
        what: "the quiz window's title",
      });
    });
    await stageShows("Desk Quiz · Playing: Ann");
  });

  test("follows the main window from the question to the leaderboard", async () => {
    await stageShows("Waiting for an answer");
    await click("ANile");
    await stageShows("A selected · Is that your final answer?");
    await click("Lock final answer");
    await stageShows("Final answer locked");
    await click("Reveal correct answer");
    await shows("Correct · +200 points for Ann");
    await stageShows("Correct answer");
    await click("Show leaderboard on stage");
    await stageShows("Leaderboard");
    await stageShows("Scores confirmed by the media controller");
  });

  test("ends the game and saves its detailed CSV in Downloads", async () => {
    await click("End quiz");
    await shows("Quiz complete");
    await click("Detailed CSV");
    await shows("CSV saved: Koravent-quiz-report.csv");
    const saved = path.join(program.profile.env.XDG_DOWNLOAD_DIR, "Koravent-quiz-report.csv");
    const text = fs.readFileSync(saved, "utf8");
    assert.ok(text.startsWith('"Quiz","Desk Quiz"\r\n'), text.slice(0, 40));
    assert.match(text, /"1","Ann","200","1","0","None"/);
  });
});
