import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it, vi } from "vitest";
import { createMediaStore, type MediaStore } from "../lib/mediaStore";
import { defaultColours } from "./appSettings";
import {
  createOutputsEngine,
  OUTPUTS_LIVE_STORAGE_KEY,
  OUTPUTS_STORAGE_KEY,
} from "./outputsEngine";
import { builtInOutput, OutputPreset, type Output, type OutputsState } from "./outputsModel";
import { effectiveOutputSettings, tickerChange } from "./outputsRead";

const T0 = 1_700_000_000_000;
const appLook = {
  colours: { green: "#00ff00", amber: "#ffaa00", red: "#ff0000" },
  tickerPosition: "top" as const,
  tickerSpeed: "fast" as const,
  messageSize: "large" as const,
};

function setup(
  stored: Record<string, unknown> = {},
  mediaStore: Pick<MediaStore, "put"> = createMediaStore(() => new IDBFactory()),
) {
  let now = T0;
  let nextId = 0;
  const storage = new Map(
    Object.entries(stored).map(([key, value]) => [key, JSON.stringify(value)]),
  );
  const published: OutputsState[] = [];
  const channel = {
    handler: undefined as ((payload: unknown) => void) | undefined,
    provider: undefined as (() => unknown) | undefined,
    start: vi.fn(),
    publish: (state: unknown) => published.push(state as OutputsState),
    onState: (handler: (payload: unknown) => void) => (channel.handler = handler),
    onRequest: (provider: () => unknown) => (channel.provider = provider),
  };
  const engine = createOutputsEngine({
    channel,
    now: () => now,
    newOutputId: () => `output-${(nextId += 1)}`,
    readStored: (key) => (storage.has(key) ? JSON.parse(storage.get(key)!) : null),
    writeStored: (key, text) => storage.set(key, text),
    mediaStore,
  });
  const listener = vi.fn();
  engine.subscribe(listener);
  const lasting = () => JSON.parse(storage.get(OUTPUTS_STORAGE_KEY) ?? "null") as unknown[];
  const output = (id: string) => engine.getState().outputs.find((o) => o.id === id) as Output;
  return {
    engine,
    actions: engine.actions,
    channel,
    published,
    listener,
    lasting,
    output,
    advance: (ms: number) => (now += ms),
  };
}

// Three outputs: the built-in one on the main monitor, "output-1" and "output-2" beside it.
function withThree() {
  const kit = setup();
  kit.engine.ensureStarted();
  kit.actions.assignMonitor("stage-display", "monitor-0-0");
  kit.actions.addPhysicalOutput("monitor-1920-0", "Hall");
  kit.actions.addPhysicalOutput("monitor-3840-0", "Foyer");
  return kit;
}

describe("starting in a window", () => {
  it("with empty storage holds the built-in output, writes it, answers no request", () => {
    const { engine, channel, lasting, listener } = setup();
    engine.ensureStarted();
    engine.ensureStarted();
    expect(engine.getState()).toEqual({
      revision: 0,
      updatedAt: 0,
      outputs: [builtInOutput()],
    });
    const { blackout: _b, identifyUntil: _i, ...record } = builtInOutput();
    expect(lasting()).toEqual([record]);
    expect(channel.start).toHaveBeenCalledTimes(1);
    expect(channel.provider?.()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("takes the lasting list at revision 1, repairing duplicate monitors", () => {
    const hall = { ...builtInOutput(), id: "hall", monitorId: "monitor-0-0" };
    const { engine, channel } = setup({
      [OUTPUTS_STORAGE_KEY]: [
        { ...builtInOutput(), monitorId: "monitor-0-0", blackout: true },
        hall,
      ],
    });
    engine.ensureStarted();
    expect(engine.getState()).toMatchObject({
      revision: 1,
      updatedAt: 1,
      assignmentRepairs: 1,
    });
    expect(engine.getState().outputs[0]!.blackout).toBe(false);
    expect(engine.getState().outputs[1]).toMatchObject({
      monitorId: null,
      enabled: false,
    });
    expect(channel.provider?.()).toBe(engine.getState());
  });

  it("takes blackout and identify from the live state of the other windows, whatever its age", () => {
    const live = {
      revision: 7,
      updatedAt: T0 - 120_000,
      outputs: [{ ...builtInOutput(), blackout: true, identifyUntil: T0 + 2000 }],
    };
    const { engine } = setup({
      [OUTPUTS_STORAGE_KEY]: [builtInOutput()],
      [OUTPUTS_LIVE_STORAGE_KEY]: live,
    });
    engine.ensureStarted();
    expect(engine.getState()).toMatchObject({
      revision: 7,
      updatedAt: T0 - 120_000,
    });
    expect(engine.getState().outputs[0]).toMatchObject({
      blackout: true,
      identifyUntil: T0 + 2000,
    });
  });

  it("a new native run clears blackout and identify everywhere as one change", () => {
    const { engine, actions, published } = withThree();
    actions.setBlackout("output-1", true);
    actions.identify("output-2");
    actions.clearTransientOutputState();
    expect(engine.getState().outputs.every((o) => !o.blackout && o.identifyUntil === null)).toBe(
      true,
    );
    expect(published.at(-1)).toBe(engine.getState());
  });
});

describe("operations", () => {
  it("adds outputs for free monitors only and never removes the built-in one", () => {
    const { engine, actions, output } = withThree();
    expect(actions.addPhysicalOutput("monitor-1920-0")).toBeNull();
    expect(actions.addPhysicalOutput("")).toBeNull();
    expect(output("output-1")).toMatchObject({
      name: "Hall",
      type: "physical",
      enabled: true,
      preset: "standard",
    });
    const revision = engine.getState().revision;
    actions.removeOutput("stage-display");
    expect(engine.getState().revision).toBe(revision);
    actions.removeOutput("output-1");
    expect(engine.getState().outputs.map((o) => o.id)).toEqual(["stage-display", "output-2"]);
    expect(actions.indexOf("output-2")).toBe(2);
    expect(actions.indexOf("output-1")).toBe(0);
  });

  it("renames with the trimmed name and ignores an empty one", () => {
    const { actions, output } = withThree();
    actions.rename("output-1", "  Balcony ");
    actions.rename("output-1", "   ");
    expect(output("output-1").name).toBe("Balcony");
  });

  it("transfers a monitor: the former holder ends unassigned and off", () => {
    const { actions, output } = withThree();
    expect(actions.assignMonitor("output-1", "monitor-3840-0")).toBe(true);
    expect(output("output-1")).toMatchObject({
      monitorId: "monitor-3840-0",
      enabled: true,
    });
    expect(output("output-2")).toMatchObject({
      monitorId: null,
      enabled: false,
    });
    expect(actions.assignMonitor("output-1", null)).toBe(true);
    expect(output("output-1").monitorId).toBeNull();
  });

  it.each([
    ["an unknown output", "nobody", "monitor-0-0"],
    ["an empty monitor id", "output-1", ""],
  ])("assigning refuses %s and changes nothing", (_case, id, monitor) => {
    const { engine, actions } = withThree();
    const before = engine.getState();
    expect(actions.assignMonitor(id, monitor)).toBe(false);
    expect(engine.getState()).toBe(before);
  });

  it("gives a room to one output only, and unassigns it with no output", () => {
    const { actions, output } = withThree();
    actions.assignSource("output-1", { kind: "room", roomId: "room-a" });
    actions.assignRoomToOutput("room-a", "output-2");
    expect(output("output-1").source).toEqual({ kind: "main" });
    expect(output("output-2").source).toEqual({
      kind: "room",
      roomId: "room-a",
    });
    actions.assignRoomToOutput("room-a", null);
    expect(output("output-2").source).toEqual({ kind: "main" });
    actions.assignSource("output-1", { kind: "room", roomId: "" });
    expect(output("output-1").source).toEqual({ kind: "main" });
  });

  it("identifies for five seconds", () => {
    const { actions, output } = withThree();
    actions.identify("output-1");
    expect(output("output-1").identifyUntil).toBe(T0 + 5000);
    actions.clearIdentify("output-1");
    expect(output("output-1").identifyUntil).toBeNull();
  });

  it("commits an operation on an unknown id with the list unchanged", () => {
    const { engine, actions } = withThree();
    const before = engine.getState();
    actions.setEnabled("nobody", false);
    expect(engine.getState()).toMatchObject({
      revision: before.revision + 1,
      outputs: before.outputs,
    });
  });

  it("ends the repair notice at the first change; dismissing stays in this window", () => {
    const hall = { ...builtInOutput(), id: "hall", monitorId: "monitor-0-0" };
    const { engine, actions, published, listener } = setup({
      [OUTPUTS_STORAGE_KEY]: [{ ...builtInOutput(), monitorId: "monitor-0-0" }, hall],
    });
    engine.ensureStarted();
    actions.clearAssignmentRepairNotice();
    expect(engine.getState()).toMatchObject({
      revision: 1,
      assignmentRepairs: 0,
    });
    expect(published).toEqual([]);
    expect(listener).toHaveBeenCalledTimes(2);
    actions.setEnabled("hall", true);
    expect(engine.getState().assignmentRepairs).toBeUndefined();
  });
});

describe("presets and overrides", () => {
  it("a colour patch makes the colours the output's own; a preset makes them follow again", () => {
    const { actions, output } = withThree();
    actions.updateSettings("output-1", {
      colours: { ...defaultColours, red: "#990000" },
    });
    expect(output("output-1")).toMatchObject({
      preset: "custom",
      overrides: { colours: true, ticker: false },
    });
    expect(effectiveOutputSettings(output("output-1"), appLook).colours.red).toBe("#990000");

    actions.applyPreset("output-1", "audience");
    const applied = output("output-1");
    expect(applied).toMatchObject({
      preset: "audience",
      overrides: { colours: false, ticker: true },
    });
    expect(applied.settings).toEqual(OutputPreset.audience.settings);
    expect(applied.settings.colours).not.toBe(OutputPreset.audience.settings.colours);
    expect(effectiveOutputSettings(applied, appLook)).toMatchObject({
      colours: appLook.colours,
      tickerPosition: "bottom",
      tickerSpeed: "normal",
      messageSize: "medium",
    });
  });

  it.each([
    [{ tickerSpeed: "slow" }, { colours: false, ticker: true }],
    [{ messageSize: "small" }, { colours: false, ticker: true }],
    [{ font: "serif" }, { colours: false, ticker: false }],
  ] as const)("patch %o sets the overrides %o", (patch, overrides) => {
    const { actions, output } = withThree();
    actions.updateSettings("output-2", patch);
    expect(output("output-2").overrides).toEqual(overrides);
    expect(output("output-2").settings).toMatchObject(patch);
  });

  it("without overrides the look follows the application settings; 'custom' is never applied", () => {
    const { actions, output } = withThree();
    expect(effectiveOutputSettings(output("output-1"), appLook)).toMatchObject(appLook);
    expect(effectiveOutputSettings(output("output-1"))).toBe(output("output-1").settings);
    const before = output("output-1");
    actions.applyPreset("output-1", "custom");
    expect(output("output-1")).toBe(before);
  });

  it("one ticker control keeps the other two fields as the output showed them", () => {
    const { actions, output } = withThree();
    const shown = effectiveOutputSettings(output("output-1"), appLook);
    actions.updateSettings("output-1", tickerChange(shown, { tickerSpeed: "slow" }));
    expect(effectiveOutputSettings(output("output-1"), appLook)).toMatchObject({
      tickerPosition: "top",
      tickerSpeed: "slow",
      messageSize: "large",
    });
  });

  it("a reset patch keeps overrides raised and the preset custom", () => {
    const { actions, output } = withThree();
    actions.applyPreset("output-1", "large-stage");
    actions.updateSettings("output-1", { ...OutputPreset.standard.settings });
    expect(output("output-1")).toMatchObject({
      preset: "custom",
      overrides: { colours: true, ticker: true },
    });
  });
});

describe("merging a received state", () => {
  it.each([
    ["a higher revision", 5, T0 - 10, true],
    ["the same revision, later", 4, T0 + 1, true],
    ["the same revision, earlier", 4, T0 - 1, false],
    ["a lower revision, later", 3, T0 + 99, false],
  ])("%s: taken %s", (_case, revision, updatedAt, taken) => {
    const kit = withThree(); // revision 3 at T0
    kit.actions.setEnabled("output-1", false); // revision 4 at T0
    const incoming = {
      revision,
      updatedAt,
      outputs: [{ ...builtInOutput(), name: "Renamed" }],
    };
    kit.channel.handler?.(incoming);
    expect(kit.engine.getState().outputs[0]!.name).toBe(taken ? "Renamed" : "Stage Display");
  });

  it("drops a state without outputs and never writes a received state to the lasting key", () => {
    const kit = withThree();
    const lastingBefore = kit.lasting();
    kit.channel.handler?.({ revision: 99, updatedAt: T0, outputs: [] });
    kit.channel.handler?.({
      revision: 99,
      updatedAt: T0,
      outputs: [builtInOutput()],
    });
    expect(kit.engine.getState().revision).toBe(99);
    expect(kit.lasting()).toEqual(lastingBefore);
  });
});

describe("logos and backgrounds stored as data URLs by an earlier release", () => {
  const dataUrl = (type: string, bytes: number[]) =>
    `data:${type};base64,${btoa(String.fromCharCode(...bytes))}`;
  const logo = dataUrl("image/png", [0x89, 0x50, 0x4e, 0x47]);
  const video = dataUrl("video/webm", [0x1a, 0x45, 0xdf, 0xa3, 0x01]);
  const withMedia = (id: string, media: Record<string, unknown>) => ({
    ...builtInOutput(),
    id,
    settings: { ...builtInOutput().settings, ...media },
  });
  const legacyFields = ["brandLogoDataUrl", "backgroundMediaDataUrl"];
  const hasLegacyFields = (record: unknown) =>
    legacyFields.some((field) => field in (record as { settings: object }).settings);
  const countingStore = () => {
    const store = createMediaStore(() => new IDBFactory());
    return Object.assign(store, { put: vi.fn(store.put) });
  };
  const bytesOf = async (store: MediaStore, key: string) =>
    Array.from(new Uint8Array(await (await store.get(key))!.arrayBuffer()));

  it("imports each once into the media store and keeps only its record", async () => {
    const store = countingStore();
    const stored = withMedia("stage-display", {
      brandLogoDataUrl: logo,
      backgroundMediaDataUrl: video,
      backgroundMediaType: "video",
    });
    const kit = setup({ [OUTPUTS_STORAGE_KEY]: [stored] }, store);
    kit.engine.ensureStarted();
    // Until the import ends the lasting record keeps the data URLs.
    expect(kit.lasting()[0]).toMatchObject({ settings: { brandLogoDataUrl: logo } });
    await vi.waitFor(() => expect(kit.engine.getState().revision).toBe(2));

    const { settings } = kit.output("stage-display");
    expect(settings).toMatchObject({
      brandLogo: { mediaKey: expect.stringMatching(/^sha256-/), mediaType: "image/png", size: 4 },
      backgroundMedia: { mediaType: "video/webm", size: 5 },
      backgroundMediaType: "video",
    });
    expect(await bytesOf(store, settings.brandLogo!.mediaKey)).toEqual([0x89, 0x50, 0x4e, 0x47]);
    expect(await bytesOf(store, settings.backgroundMedia!.mediaKey)).toHaveLength(5);
    expect(kit.lasting()[0]).toMatchObject({ settings: { brandLogo: settings.brandLogo } });
    expect(hasLegacyFields(kit.lasting()[0])).toBe(false);
    expect(kit.published).toEqual([kit.engine.getState()]);

    // The next start finds records only and imports nothing again.
    const next = setup({ [OUTPUTS_STORAGE_KEY]: kit.lasting() }, store);
    next.engine.ensureStarted();
    expect(next.output("stage-display").settings.brandLogo).toEqual(settings.brandLogo);
    expect(store.put).toHaveBeenCalledTimes(2);
  });

  it.each([
    ["a GIF logo", { brandLogoDataUrl: dataUrl("image/gif", [0x47]) }],
    ["a logo of broken base64", { brandLogoDataUrl: "data:image/png;base64,iVBOR" }],
    [
      "a video background stored as an image",
      { backgroundMediaDataUrl: video, backgroundMediaType: "image" },
    ],
    ["a background without a type", { backgroundMediaDataUrl: video }],
  ])("drops %s and keeps what could be imported", async (_name, unusable) => {
    const stored = withMedia("stage-display", { brandLogoDataUrl: logo, ...unusable });
    const kit = setup({ [OUTPUTS_STORAGE_KEY]: [stored] });
    kit.engine.ensureStarted();
    await vi.waitFor(() => expect(hasLegacyFields(kit.lasting()[0])).toBe(false));
    const { settings } = kit.output("stage-display");
    expect(settings.backgroundMedia).toBeNull();
    expect(settings.backgroundMediaType).toBeNull();
    expect(settings.brandLogo !== null).toBe(!("brandLogoDataUrl" in unusable));
  });

  it("drops them all when the media store refuses, changing nothing else", async () => {
    const refusing = { put: () => Promise.reject(new Error("quota")) };
    const kit = setup(
      { [OUTPUTS_STORAGE_KEY]: [withMedia("stage-display", { brandLogoDataUrl: logo })] },
      refusing,
    );
    kit.engine.ensureStarted();
    await vi.waitFor(() => expect(hasLegacyFields(kit.lasting()[0])).toBe(false));
    expect(kit.output("stage-display").settings.brandLogo).toBeNull();
    expect(kit.engine.getState().revision).toBe(1);
    expect(kit.published).toEqual([]);
  });

  it("imports from the live state the outputs come from, and never over a newer choice", async () => {
    const chosen = { mediaKey: `sha256-${"c".repeat(64)}`, mediaType: "image/webp", size: 9 };
    const kit = setup({
      [OUTPUTS_STORAGE_KEY]: [builtInOutput()],
      [OUTPUTS_LIVE_STORAGE_KEY]: {
        revision: 4,
        updatedAt: T0,
        outputs: [
          builtInOutput(),
          withMedia("hall", { brandLogoDataUrl: logo }),
          withMedia("foyer", { brandLogoDataUrl: logo }),
        ],
      },
    });
    kit.engine.ensureStarted();
    kit.actions.updateSettings("foyer", { brandLogo: chosen });
    const waiting = (id: string) =>
      hasLegacyFields(kit.lasting().find((output) => (output as Output).id === id));
    expect([waiting("hall"), waiting("foyer")]).toEqual([true, false]);
    await vi.waitFor(() => expect(kit.engine.getState().revision).toBe(6));
    expect(kit.output("hall").settings.brandLogo).toMatchObject({ mediaType: "image/png" });
    expect(kit.output("foyer").settings.brandLogo).toEqual(chosen);
  });
});
