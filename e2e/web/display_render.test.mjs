// The stage display "/display" as a 1920 × 1080 output window draws it in a plain browser,
// checked by pixel samples of screenshots (never a whole-image comparison).
import assert from "node:assert/strict";
import { before, describe, it } from "node:test";

import { usePreviewBrowser, waitFor } from "./harness.mjs";

const WIDTH = 1920;
const HEIGHT = 1080;
const STAGE_BACKGROUND = "#07110b";
const GREEN = "#22c55e";

const web = usePreviewBrowser({ width: WIDTH, height: HEIGHT });
// A blank page of its own decodes screenshots, so the page under test is never touched.
let sampler;

// The whole stored record of an output, as the outputs store keeps it.
function output(changes = {}, settings = {}) {
  return {
    id: "stage-display",
    name: "Stage Display",
    type: "physical",
    monitorId: null,
    enabled: true,
    source: { kind: "main" },
    preset: "custom",
    blackout: false,
    identifyUntil: null,
    overrides: {},
    ...changes,
    settings: {
      font: "mono",
      fontWeight: 600,
      timerSize: "large",
      timerScale: 1,
      timerPosition: "centre",
      appearance: "dark",
      background: STAGE_BACKGROUND,
      foreground: "#f3f7f4",
      transparentBackground: false,
      colours: { green: GREEN, amber: "#f59e0b", red: "#ef4444" },
      tickerPosition: "bottom",
      tickerSpeed: "normal",
      messageSize: "medium",
      showProgrammeInfo: false,
      showBrandLabel: false,
      brandLabel: "KORAVENT",
      brandLogo: null,
      showCurrentTime: false,
      currentTimeSize: "medium",
      currentTimeColour: "#38bdf8",
      backgroundMedia: null,
      backgroundMediaType: null,
      ...settings,
    },
  };
}

// A timer snapshot as the opener puts it into the "#dv=" fragment.
function snapshot(changes = {}) {
  return {
    sessionId: "dv-render-test",
    revision: 3,
    updatedAt: Date.now(),
    originalDuration: 1200,
    storedRemaining: 1200,
    endsAt: null,
    startedAt: null,
    pausedAt: null,
    live: false,
    message: "",
    displayMode: "timer",
    warningMode: "automatic",
    customAmberAt: null,
    customBlinkAt: null,
    ...changes,
  };
}

// A display takes the fragment only from a window its own origin opened, as the operator's
// page opens it.
async function openedBySameOrigin(context, path, timer) {
  const opener = await context.newPage();
  await opener.goto(web.baseUrl + "/favicon.png");
  const url = path + "#dv=" + encodeURIComponent(JSON.stringify(timer));
  const [page] = await Promise.all([
    context.waitForEvent("page"),
    opener.evaluate((address) => void window.open(address, "koravent-display", "noopener=no"), url),
  ]);
  await page.waitForLoadState();
  return page;
}

// Opens "/display" with the given outputs in storage (as a running program holds them, so
// blackout is kept) and the given timer in the fragment.
async function openDisplay({
  outputs,
  timer,
  storedTimer,
  path = "/display",
  canvas = true,
} = {}) {
  const context = await web.newContext();
  if (storedTimer) {
    await context.addInitScript((stored) => {
      localStorage.setItem("koravent.timer.v1", JSON.stringify(stored));
    }, storedTimer);
  }
  if (outputs) {
    await context.addInitScript((list) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      const lasting = list.map(({ blackout, identifyUntil, ...kept }) => kept);
      localStorage.setItem("koravent.outputs.v1", JSON.stringify(lasting));
      localStorage.setItem(
        "koravent.outputs.live.v1",
        JSON.stringify({ revision: 2, updatedAt: Date.now(), outputs: list }),
      );
    }, outputs);
  }
  const page = timer ? await openedBySameOrigin(context, path, timer) : await context.newPage();
  if (!timer) await page.goto(web.baseUrl + path);
  if (canvas) await page.getByTestId("output-canvas").waitFor({ timeout: 10_000 });
  return { page, close: () => context.close() };
}

const hex = ([r, g, b]) => "#" + [r, g, b].map((v) => v.toString(16).padStart(2, "0")).join("");

// Decodes a screenshot once and answers colour questions about it.
async function shoot(page) {
  const png = (await page.screenshot()).toString("base64");
  return {
    at: async (x, y) =>
      hex(
        await sampler.evaluate(
          async ([data, px, py]) => {
            const blob = await (await fetch("data:image/png;base64," + data)).blob();
            const bitmap = await createImageBitmap(blob);
            const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
            const context = canvas.getContext("2d");
            context.drawImage(bitmap, 0, 0);
            return Array.from(context.getImageData(px, py, 1, 1).data);
          },
          [png, x, y],
        ),
      ),
    // How many pixels of the box have exactly this colour.
    count: async (box, colour) =>
      sampler.evaluate(
        async ([data, area, wanted]) => {
          const blob = await (await fetch("data:image/png;base64," + data)).blob();
          const bitmap = await createImageBitmap(blob);
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const context = canvas.getContext("2d");
          context.drawImage(bitmap, 0, 0);
          const x = Math.max(0, Math.floor(area.x));
          const y = Math.max(0, Math.floor(area.y));
          const pixels = context.getImageData(x, y, Math.ceil(area.width), Math.ceil(area.height)).data;
          const [r, g, b] = [1, 3, 5].map((at) => parseInt(wanted.slice(at, at + 2), 16));
          let found = 0;
          for (let i = 0; i < pixels.length; i += 4)
            if (pixels[i] === r && pixels[i + 1] === g && pixels[i + 2] === b) found += 1;
          return found;
        },
        [png, box, colour],
      ),
  };
}

const corners = [
  [4, 4],
  [WIDTH - 5, 4],
  [4, HEIGHT - 5],
  [WIDTH - 5, HEIGHT - 5],
];

describe("the stage display at 1920 × 1080", () => {
  before(async () => {
    sampler = await web.browser.newPage();
  });

  it("shows the idle timer in the default look, with no band", async () => {
    const { page, close } = await openDisplay();
    try {
      const digits = page.getByTestId("stage-digits");
      await waitFor(async () => (await digits.textContent()) === "20:00", { what: "20:00" });
      assert.equal(await page.title(), "Stage Display — Koravent");
      assert.equal(await page.getByTestId("stage-header").count(), 0);
      assert.equal(await page.getByTestId("stage-ticker").count(), 0);
      const shot = await shoot(page);
      for (const [x, y] of corners) assert.equal(await shot.at(x, y), STAGE_BACKGROUND);
      // Top and bottom edges across the middle: no header or ticker band.
      assert.equal(await shot.at(WIDTH / 2, 4), STAGE_BACKGROUND);
      assert.equal(await shot.at(WIDTH / 2, HEIGHT - 5), STAGE_BACKGROUND);
      const box = await digits.boundingBox();
      assert.ok((await shot.count(box, GREEN)) > 1000, "the digits are drawn in green");
      // Digits of the "large" size: min(24 cqw, 34 cqh) = 367.2 px for 1920 × 1080.
      assert.equal(await digits.evaluate((node) => getComputedStyle(node).fontSize), "367.2px");
    } finally {
      await close();
    }
  });

  it("shows plain black in blackout", async () => {
    const { page, close } = await openDisplay({ outputs: [output({ blackout: true })] });
    try {
      await waitFor(async () => (await page.getByTestId("output-canvas").getAttribute("data-face")) === "black", {
        what: "the black face",
      });
      assert.equal(await page.getByTestId("stage-digits").count(), 0);
      const shot = await shoot(page);
      for (const [x, y] of [...corners, [WIDTH / 2, HEIGHT / 2], [WIDTH / 3, HEIGHT / 2]])
        assert.equal(await shot.at(x, y), "#000000");
    } finally {
      await close();
    }
  });

  it("fills the screen with the message in message mode, without a ticker", async () => {
    const { page, close } = await openDisplay({
      timer: snapshot({ message: "PLEASE FINISH", displayMode: "message" }),
    });
    try {
      const message = page.getByTestId("stage-message");
      await message.waitFor({ timeout: 10_000 });
      assert.equal(await message.textContent(), "PLEASE FINISH");
      assert.equal(await page.getByTestId("stage-digits").count(), 0);
      assert.equal(await page.getByTestId("stage-ticker").count(), 0);
      const box = await message.boundingBox();
      assert.ok(Math.abs(box.x + box.width / 2 - WIDTH / 2) < 2, "the message is centred");
      const shot = await shoot(page);
      for (const [x, y] of corners) assert.equal(await shot.at(x, y), STAGE_BACKGROUND);
      assert.ok((await shot.count(box, "#f3f7f4")) > 1000, "the message is drawn in the text colour");
    } finally {
      await close();
    }
  });

  it("runs a timer-mode message in a ticker band at the top", async () => {
    const { page, close } = await openDisplay({
      outputs: [output({ overrides: { ticker: true } }, { tickerPosition: "top" })],
      timer: snapshot({ message: "WRAP UP", displayMode: "timer" }),
    });
    try {
      const ticker = page.getByTestId("stage-ticker");
      await ticker.waitFor({ timeout: 10_000 });
      const band = await ticker.boundingBox();
      assert.equal(band.y, 0);
      assert.equal(band.width, WIDTH);
      const digits = await page.getByTestId("stage-digits").boundingBox();
      assert.ok(digits.y > band.y + band.height, "the digits sit below the band");
      const shot = await shoot(page);
      // The band is the text colour at 12 % over the canvas; the bottom edge stays plain.
      const bandColour = await shot.at(2, 2);
      assert.notEqual(bandColour, STAGE_BACKGROUND);
      const [r, g, b] = [1, 3, 5].map((at) => parseInt(bandColour.slice(at, at + 2), 16));
      for (const [value, expected] of [
        [r, 35],
        [g, 45],
        [b, 39],
      ])
        assert.ok(Math.abs(value - expected) <= 2, `band ${bandColour}`);
      assert.equal(await shot.at(WIDTH / 2, HEIGHT - 5), STAGE_BACKGROUND);
    } finally {
      await close();
    }
  });

  it("tells that a room output has no room, while no room timer exists", async () => {
    const { page, close } = await openDisplay({
      outputs: [output({ source: { kind: "room", roomId: "room-gone" } })],
    });
    try {
      const canvas = page.getByTestId("output-canvas");
      await waitFor(async () => (await canvas.textContent()) === "Assigned room is unavailable", {
        what: "the unavailable room text",
      });
      const shot = await shoot(page);
      for (const [x, y] of corners) assert.equal(await shot.at(x, y), "#000000");
    } finally {
      await close();
    }
  });

  it("previews the main timer in the console's Output Preview with no room timers", async () => {
    const now = Date.now();
    const { page, close } = await openDisplay({
      path: "/quick-timer",
      storedTimer: snapshot({ live: true, startedAt: now, endsAt: now + 600_000 }),
      canvas: false,
    });
    try {
      await page.getByRole("link", { name: "Return to Live Timer" }).click();
      const panel = page.getByRole("region", { name: "Output Preview" });
      const digits = panel.getByTestId("stage-digits");
      await digits.waitFor({ timeout: 10_000 });
      await waitFor(async () => /^\d\d:\d\d$/.test(await digits.textContent()), { what: "a clock" });
      const canvas = await panel.getByTestId("output-canvas").boundingBox();
      assert.ok(Math.abs(canvas.width / canvas.height - 16 / 9) < 0.02, "the preview is 16:9");
      const shot = await shoot(page);
      assert.equal(await shot.at(canvas.x + 3, canvas.y + 3), STAGE_BACKGROUND);
      assert.ok((await shot.count(await digits.boundingBox(), GREEN)) > 50, "green digits");
    } finally {
      await close();
    }
  });
});
