#!/usr/bin/env node
// Writes docs/quiz-report.png: page 1 of the detailed PDF report of a finished game, made by the
// web interface's own report writer and drawn by poppler's pdftoppm (poppler-utils, with the
// URW base fonts standing in for Helvetica).
// Usage: node scripts/quiz-report-screenshot.mjs [out.png]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { sampleQuizRows } from "./sample-quiz.mjs";

const webDir = fileURLToPath(new URL("../web/", import.meta.url));
const output = resolve(process.argv[2] ?? fileURLToPath(new URL("../docs/quiz-report.png", import.meta.url)));
const webRequire = createRequire(join(webDir, "package.json"));
const vite = await import(pathToFileURL(webRequire.resolve("vite")).href);

const STARTED_AT = Date.UTC(2026, 4, 3, 18, 30);
const teams = [
  { id: "team-a", name: "Team A", lifelinesUsed: ["fifty-fifty"] },
  { id: "team-b", name: "Team B", lifelinesUsed: [] },
  { id: "team-c", name: "Team C", lifelinesUsed: ["ask-audience", "nominate-helper"] },
];

// Twelve questions of the sample quiz in rotation; every fourth answer is wrong and passed on.
function finishedGame() {
  const [, ...questions] = sampleQuizRows();
  const results = [];
  const scores = new Map(teams.map((team) => [team.id, 0]));
  questions.slice(0, 12).forEach(([prompt, ...cells], index) => {
    const options = cells.slice(0, 4);
    const correctIndex = "ABCD".indexOf(cells[4]);
    const points = Number(cells[6]);
    const team = teams[index % teams.length];
    const wrong = index % 4 === 3;
    const chosen = wrong ? (correctIndex + 1) % 4 : correctIndex;
    const record = (who, correct, selected, bonus, awarded, minute) => {
      scores.set(who.id, scores.get(who.id) + awarded);
      results.push({
        id: `result-${results.length + 1}`,
        slideId: `question-${index + 1}`,
        participantId: who.id,
        participantName: who.name,
        questionNumber: index + 1,
        correct,
        bonus,
        pointsAwarded: awarded,
        createdAt: STARTED_AT + minute * 60_000,
        questionPrompt: prompt,
        selectedLabel: "ABCD"[selected],
        correctLabel: "ABCD"[correctIndex],
        selectedText: options[selected],
        correctText: options[correctIndex],
      });
    };
    record(team, !wrong, chosen, false, wrong ? 0 : points, index * 3 + 1);
    if (wrong) {
      const next = teams[(index + 1) % teams.length];
      record(next, true, correctIndex, true, points / 2, index * 3 + 2);
    }
  });
  return {
    id: "game-fixture",
    name: "Sunday Evening Bible Quiz",
    participantType: "team",
    startedAt: STARTED_AT,
    endedAt: STARTED_AT + 45 * 60_000,
    participants: teams.map((team) => ({ ...team, score: scores.get(team.id) })),
    results,
  };
}

const server = await vite.createServer({
  root: webDir,
  configFile: join(webDir, "vite.config.ts"),
  logLevel: "warn",
  server: { middlewareMode: true, hmr: false },
  appType: "custom",
});
const folder = mkdtempSync(join(tmpdir(), "koravent-quiz-report-"));
try {
  const { quizReportPdf } = await server.ssrLoadModule("/src/lib/quizReport/quizReportPdf.ts");
  const pdf = join(folder, "report.pdf");
  writeFileSync(pdf, await quizReportPdf(finishedGame(), { locale: "en-GB", timeZone: "UTC" }));
  execFileSync("pdftoppm", ["-png", "-r", "96", "-f", "1", "-l", "1", "-singlefile", pdf, join(folder, "page")]);
  execFileSync("cp", [join(folder, "page.png"), output]);
  console.log(`wrote ${output}`);
} finally {
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}
