// The page bridge in the real program: the round trip of a small command, and an 8,000,000-element
// byte array carried from the page to a command body. Prints figures; never passes or fails.
// Needs KORAVENT_BIN.
import {
  createProfile,
  launch,
  startDisplay,
} from "../e2e/desktop/harness.mjs";
import { fixed, median, percentile } from "./lib/stats.mjs";

const CALLS = 1000;
// WebKit clamps performance.now() to whole milliseconds, so single calls are timed in batches.
const BATCH = 10;
const BYTES = 8_000_000;
const BIG_RUNS = 3;

const ROUND_TRIP_SCRIPT = `
const [calls, batch] = arguments;
const done = arguments[arguments.length - 1];
const host = window.__KORAVENT_HOST__;
(async () => {
  for (let i = 0; i < 100; i += 1) await host.invoke("app_run_id");
  const perCall = [];
  const started = performance.now();
  for (let b = 0; b < calls / batch; b += 1) {
    const t0 = performance.now();
    for (let i = 0; i < batch; i += 1) await host.invoke("app_run_id");
    perCall.push((performance.now() - t0) / batch);
  }
  done({ perCall, totalMs: performance.now() - started });
})().catch((error) => done({ error: String(error) }));
`;

// The bytes are no PDF, so the command refuses them once its arguments were read and checked,
// without opening a Save As window: the time until the refusal arrives is the time to cross the
// bridge and be parsed natively.
const BIG_ARRAY_SCRIPT = `
const [length, runs] = arguments;
const done = arguments[arguments.length - 1];
const host = window.__KORAVENT_HOST__;
(async () => {
  const bytes = new Array(length);
  for (let i = 0; i < length; i += 1) bytes[i] = (i * 31) & 255;
  const stringify = [];
  const roundTrip = [];
  let refusal = null;
  for (let r = 0; r < runs; r += 1) {
    let t0 = performance.now();
    const text = JSON.stringify({ bytes });
    stringify.push(performance.now() - t0);
    t0 = performance.now();
    const answer = await host.invoke("save_quiz_report_pdf", { bytes }).then(
      (value) => ({ ok: true, value }),
      (error) => ({ ok: false, error }),
    );
    roundTrip.push(performance.now() - t0);
    refusal = answer;
    if (text.length === 0) throw new Error("empty");
  }
  done({ stringify, roundTrip, refusal });
})().catch((error) => done({ error: String(error) }));
`;

const display = await startDisplay();
const profile = createProfile();
try {
  const app = await launch(display, profile);

  const small = await app.executeAsync(
    ROUND_TRIP_SCRIPT,
    [CALLS, BATCH],
    120_000,
  );
  if (small.error) throw new Error(small.error);
  console.log(
    `bridge round trip: invoke("app_run_id"), ${CALLS} calls after 100 warm-up calls`,
  );
  console.log(
    `  per call, median  ${fixed(median(small.perCall), 3)} ms   (aim: < 1 ms)`,
  );
  console.log(
    `  per call, p99     ${fixed(percentile(small.perCall, 0.99), 3)} ms`,
  );
  console.log(`  mean              ${fixed(small.totalMs / CALLS, 3)} ms`);
  console.log(
    `  (per-call figures are averages of ${CALLS / BATCH} batches of ${BATCH}: performance.now() has 1 ms steps)`,
  );

  const big = await app.executeAsync(
    BIG_ARRAY_SCRIPT,
    [BYTES, BIG_RUNS],
    300_000,
  );
  if (big.error) throw new Error(big.error);
  console.log(
    `bridge byte array: save_quiz_report_pdf with ${BYTES.toLocaleString("en")} elements, ${BIG_RUNS} runs`,
  );
  console.log(
    `  page -> native body -> refusal, median  ${fixed(median(big.roundTrip), 0)} ms   (aim: < 1000 ms)`,
  );
  console.log(
    `    each run: ${big.roundTrip.map((v) => fixed(v, 0)).join(", ")} ms`,
  );
  console.log(
    `  of which JSON.stringify in the page, median  ${fixed(median(big.stringify), 0)} ms`,
  );
  console.log(`  answer: ${JSON.stringify(big.refusal)}`);
} finally {
  await profile.dispose();
  await display.stop();
}
