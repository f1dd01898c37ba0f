import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { FIXTURE_DIR, quizImportFixtures } from "./quiz-import-fixtures.mjs";

test("the committed import fixtures are exactly what the script writes", async () => {
  const fresh = await quizImportFixtures();
  assert.deepEqual(Object.keys(fresh).sort(), [
    "quiz-import.csv",
    "quiz-import.docx",
    "quiz-import.pdf",
    "quiz-import.xlsx",
  ]);
  for (const [name, bytes] of Object.entries(fresh)) {
    assert.ok(readFileSync(join(FIXTURE_DIR, name)).equals(bytes), `${name} differs`);
  }
  // Twice in a row: nothing of the clock or the machine gets in.
  const again = await quizImportFixtures();
  for (const [name, bytes] of Object.entries(again)) assert.ok(bytes.equals(fresh[name]), name);
});
