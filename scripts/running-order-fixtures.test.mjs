import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { FIXTURE_DIR, runningOrderFixtures } from "./running-order-fixtures.mjs";

test("the committed running-order fixtures are exactly what the script writes", async () => {
  const fresh = await runningOrderFixtures();
  for (const [name, bytes] of Object.entries(fresh)) {
    assert.ok(readFileSync(join(FIXTURE_DIR, name)).equals(bytes), `${name} differs`);
  }
  // Twice in a row: nothing of the clock or the machine gets in.
  const again = await runningOrderFixtures();
  for (const [name, bytes] of Object.entries(again)) assert.ok(bytes.equals(fresh[name]), name);
});
