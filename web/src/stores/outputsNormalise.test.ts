import { describe, expect, it } from "vitest";
import { builtInOutput, defaultOutputSettings } from "./outputsModel";
import { normaliseOutputsState, normaliseSettings } from "./outputsNormalise";

const KEY = "sha256-" + "a".repeat(64);
const out = (id: string, fields: Record<string, unknown> = {}) => ({
  ...builtInOutput(),
  id,
  ...fields,
});

describe("normalising a state", () => {
  it.each([
    ["no object", null],
    ["no outputs", { revision: 3 }],
    ["an empty list", { revision: 3, outputs: [] }],
    ["only entries that are no outputs", { outputs: [1, "x", null] }],
  ])("refuses %s", (_case, value) => expect(normaliseOutputsState(value)).toBeNull());

  it("puts the built-in output back first when a list lacks it", () => {
    const state = normaliseOutputsState({
      revision: 2,
      updatedAt: 5,
      outputs: [out("hall")],
    });
    expect(state?.outputs.map((output) => output.id)).toEqual(["stage-display", "hall"]);
    expect(state).toMatchObject({ revision: 2, updatedAt: 5 });
  });

  it("keeps a stored order that puts the built-in output later", () => {
    const state = normaliseOutputsState({
      outputs: [out("hall"), out("stage-display")],
    });
    expect(state?.outputs.map((output) => output.id)).toEqual(["hall", "stage-display"]);
    expect(state).toMatchObject({ revision: 0, updatedAt: 0 });
  });

  it("unassigns and switches off later outputs on a monitor already held, counting repairs", () => {
    const state = normaliseOutputsState({
      assignmentRepairs: 1,
      outputs: [
        out("stage-display", { monitorId: "monitor-1920-0" }),
        out("a", { monitorId: "monitor-1920-0" }),
        out("b", { monitorId: "monitor-0-0" }),
        out("c", { monitorId: "monitor-1920-0" }),
      ],
    });
    expect(state?.outputs.map(({ monitorId, enabled }) => [monitorId, enabled])).toEqual([
      ["monitor-1920-0", true],
      [null, false],
      ["monitor-0-0", true],
      [null, false],
    ]);
    expect(state?.assignmentRepairs).toBe(3);
  });

  it("repairs fields of one output: id, source, enums, transient fields", () => {
    const state = normaliseOutputsState({
      outputs: [
        {
          name: 7,
          monitorId: "",
          enabled: "yes",
          preset: "huge",
          source: { kind: "room", roomId: "r".repeat(90) },
          blackout: 1,
          identifyUntil: "soon",
          overrides: { colours: "true", ticker: true },
        },
      ],
    });
    expect(state?.outputs).toEqual([
      {
        ...builtInOutput(),
        source: { kind: "room", roomId: "r".repeat(80) },
        overrides: { colours: false, ticker: true },
      },
    ]);
  });
});

describe("normalising a look", () => {
  it.each([
    ["an unknown font", { font: "comic" }, { font: "mono" }],
    ["a weight outside the set", { fontWeight: 700 }, { fontWeight: 600 }],
    ["a scale below the range", { timerScale: 0.5 }, { timerScale: 1 }],
    ["a scale within the range", { timerScale: 1.6 }, { timerScale: 1.6 }],
    ["an unknown appearance", { appearance: "neon" }, { appearance: "dark" }],
    ["an unknown clock size", { currentTimeSize: "huge" }, { currentTimeSize: "medium" }],
    [
      "a clock colour in capitals",
      { currentTimeColour: "#ABCDEF" },
      { currentTimeColour: "#ABCDEF" },
    ],
    ["a clock colour by name", { currentTimeColour: "red" }, { currentTimeColour: "#38bdf8" }],
    ["a clock switched on by text", { showCurrentTime: "true" }, { showCurrentTime: false }],
    ["a short background colour", { background: "#fff" }, { background: "#07110b" }],
    [
      "one bad warning colour",
      { colours: { amber: "orange", red: "#aa0000" } },
      { colours: { green: "#22c55e", amber: "#f59e0b", red: "#aa0000" } },
    ],
    ["a long brand label", { brandLabel: "x".repeat(60) }, { brandLabel: "x".repeat(50) }],
    [
      "a PNG logo",
      { brandLogo: { mediaKey: KEY, mediaType: "image/PNG", size: 1000 } },
      { brandLogo: { mediaKey: KEY, mediaType: "image/png", size: 1000 } },
    ],
    [
      "a GIF logo",
      { brandLogo: { mediaKey: KEY, mediaType: "image/gif", size: 1000 } },
      { brandLogo: null },
    ],
    [
      "a logo too large",
      { brandLogo: { mediaKey: KEY, mediaType: "image/png", size: 1_575_001 } },
      { brandLogo: null },
    ],
    [
      "a logo given as a data address",
      { brandLogo: "data:image/png;base64,AAAA" },
      { brandLogo: null },
    ],
    [
      "a logo with a bad key",
      { brandLogo: { mediaKey: "sha256-x", mediaType: "image/png", size: 10 } },
      { brandLogo: null },
    ],
    [
      "a video background",
      {
        backgroundMediaType: "video",
        backgroundMedia: {
          mediaKey: KEY,
          mediaType: "video/webm",
          size: 2_900_000,
        },
      },
      {
        backgroundMediaType: "video",
        backgroundMedia: {
          mediaKey: KEY,
          mediaType: "video/webm",
          size: 2_900_000,
        },
      },
    ],
    [
      "a video stored as an image",
      {
        backgroundMediaType: "image",
        backgroundMedia: { mediaKey: KEY, mediaType: "video/mp4", size: 10 },
      },
      { backgroundMediaType: null, backgroundMedia: null },
    ],
    [
      "media without a type",
      { backgroundMedia: { mediaKey: KEY, mediaType: "image/png", size: 10 } },
      { backgroundMediaType: null, backgroundMedia: null },
    ],
  ])("%s", (_case, stored, expected) => {
    expect(normaliseSettings(stored)).toEqual({
      ...defaultOutputSettings,
      ...expected,
    });
  });
});
