import { beforeEach, describe, expect, it, vi } from "vitest";
import { defaultSettings, type SettingsState } from "./appSettings";
import { createSettingsEngine, SETTINGS_STORAGE_KEY } from "./settingsEngine";

const T0 = 1_700_000_000_000;

function setup() {
  let now = T0;
  const published: SettingsState[] = [];
  const channel = {
    handler: undefined as ((payload: unknown) => void) | undefined,
    provider: undefined as (() => unknown) | undefined,
    start: vi.fn(),
    publish: (state: unknown) => published.push(state as SettingsState),
    onState: (handler: (payload: unknown) => void) => (channel.handler = handler),
    onRequest: (provider: () => unknown) => (channel.provider = provider),
  };
  const engine = createSettingsEngine({ channel, now: () => now });
  const listener = vi.fn();
  engine.subscribe(listener);
  return {
    engine,
    channel,
    published,
    listener,
    actions: engine.actions,
    advance: (ms: number) => (now += ms),
  };
}

const stored = (revision: number, updatedAt: number, settings: Record<string, unknown> = {}) => ({
  revision,
  updatedAt,
  settings,
  ready: true,
});

beforeEach(() => localStorage.clear());

describe("starting in a window", () => {
  it("with empty storage holds the defaults at revision 0 and answers no request", () => {
    const { engine, channel, listener } = setup();
    expect(engine.getState().ready).toBe(false);
    engine.ensureStarted();
    engine.ensureStarted();
    expect(engine.getState()).toEqual({
      revision: 0,
      updatedAt: 0,
      settings: defaultSettings(),
      ready: true,
    });
    expect(channel.start).toHaveBeenCalledTimes(1);
    expect(channel.provider?.()).toBeNull();
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("takes the stored state, checked, without publishing it", () => {
    localStorage.setItem(
      SETTINGS_STORAGE_KEY,
      JSON.stringify(stored(4, T0 - 10, { proPresenterPort: 0, timeFormat: "12h" })),
    );
    const { engine, channel, published } = setup();
    engine.ensureStarted();
    expect(engine.getState()).toMatchObject({ revision: 4, ready: true });
    expect(engine.getState().settings).toMatchObject({
      proPresenterPort: 50001,
      timeFormat: "12h",
    });
    expect(channel.provider?.()).toBe(engine.getState());
    expect(published).toEqual([]);
  });

  it.each(["{not json", '"text"', '{"revision":"3","settings":{}}'])(
    "ignores stored %s",
    (text) => {
      localStorage.setItem(SETTINGS_STORAGE_KEY, text);
      const { engine } = setup();
      engine.ensureStarted();
      expect(engine.getState().revision).toBe(0);
    },
  );
});

describe("states from other windows", () => {
  it.each([
    ["revision 3 with a newer change", stored(3, T0 + 99), false],
    ["revision 5 with an older change", stored(5, T0 - 1), false],
    ["revision 5 with the same change time", stored(5, T0), false],
    ["revision 5 changed later", stored(5, T0 + 1), true],
    ["revision 6 changed earlier", stored(6, T0 - 99), true],
  ])("against revision 5: %s → taken %s", (_name, incoming, taken) => {
    const { engine, channel, actions, listener } = setup();
    engine.ensureStarted();
    for (let n = 0; n < 5; n += 1) actions.update({ organisationName: `Name ${n}` });
    listener.mockClear();
    channel.handler?.({ ...incoming, settings: { organisationName: "Elsewhere" } });
    expect(engine.getState().settings.organisationName).toBe(taken ? "Elsewhere" : "Name 4");
    expect(engine.getState().ready).toBe(true);
    expect(listener).toHaveBeenCalledTimes(taken ? 1 : 0);
  });

  it("keeps this window's own time zone whatever the sender holds", () => {
    const { engine, channel } = setup();
    engine.ensureStarted();
    channel.handler?.(stored(1, T0, { systemTimeZone: "Mars/Olympus" }));
    expect(engine.getState().settings.systemTimeZone).toBe(defaultSettings().systemTimeZone);
  });
});

describe("actions", () => {
  it("commits a shallow merge with the next revision and publishes it", () => {
    const { engine, actions, published, listener, advance } = setup();
    engine.ensureStarted();
    advance(5);
    actions.update({
      colours: { green: "#000000", amber: "#111111", red: "#222222" },
      warningPulse: false,
    });
    expect(engine.getState()).toMatchObject({ revision: 1, updatedAt: T0 + 5, ready: true });
    expect(published).toEqual([engine.getState()]);
    expect(listener).toHaveBeenCalledTimes(2);
    actions.restoreDefaultColours();
    expect(engine.getState().settings).toMatchObject({
      colours: defaultSettings().colours,
      warningPulse: false,
    });
    actions.resetAll();
    expect(engine.getState()).toMatchObject({ revision: 3, settings: defaultSettings() });
  });

  it("holds only values every other window would accept", () => {
    const { engine, actions } = setup();
    actions.update({ customAmberAt: 60, customBlinkAt: 90, proPresenterPort: NaN });
    expect(engine.getState().settings).toMatchObject({
      customAmberAt: 300,
      customBlinkAt: 180,
      proPresenterPort: 50001,
    });
  });

  it("keeps the ProPresenter address as typed, while other windows normalise it", () => {
    const { engine, actions, published } = setup();
    engine.ensureStarted();
    const typed: [string, number][] = [
      ["", 50001],
      ["l", 50001],
      ["localhost", 50001],
      [" a b ", 99999],
    ];
    for (const [host, port] of typed) {
      actions.update({ proPresenterHost: host, proPresenterPort: port });
      expect(engine.getState().settings).toMatchObject({
        proPresenterHost: host,
        proPresenterPort: port,
      });
    }
    actions.update({ proPresenterHost: "" });
    const other = setup();
    other.engine.ensureStarted();
    other.channel.handler?.(published.at(-1));
    expect(other.engine.getState().settings).toMatchObject({
      proPresenterHost: "127.0.0.1",
      proPresenterPort: 50001,
    });
  });

  const presets = ["WRAP UP", "5 MINUTES", "2 MINUTES", "PLEASE FINISH"];
  it.each<[string, (actions: ReturnType<typeof setup>["actions"]) => void, string[] | null]>([
    ["add trims the text", (a) => a.addMessagePreset("  THANK YOU "), [...presets, "THANK YOU"]],
    ["add of a blank text", (a) => a.addMessagePreset("   "), null],
    [
      "update replaces an entry",
      (a) => a.updateMessagePreset(1, " 4 MINUTES "),
      ["WRAP UP", "4 MINUTES", "2 MINUTES", "PLEASE FINISH"],
    ],
    ["update to a blank text", (a) => a.updateMessagePreset(1, " "), null],
    ["update past the end", (a) => a.updateMessagePreset(9, "X"), null],
    [
      "remove an entry",
      (a) => a.removeMessagePreset(0),
      ["5 MINUTES", "2 MINUTES", "PLEASE FINISH"],
    ],
    ["remove past the end", (a) => a.removeMessagePreset(4), null],
    [
      "move 0 to 2",
      (a) => a.moveMessagePreset(0, 2),
      ["5 MINUTES", "2 MINUTES", "WRAP UP", "PLEASE FINISH"],
    ],
    [
      "move 3 to 0",
      (a) => a.moveMessagePreset(3, 0),
      ["PLEASE FINISH", "WRAP UP", "5 MINUTES", "2 MINUTES"],
    ],
    ["move 1 to 1", (a) => a.moveMessagePreset(1, 1), null],
    ["move 0 to 9", (a) => a.moveMessagePreset(0, 9), null],
    ["move -1 to 0", (a) => a.moveMessagePreset(-1, 0), null],
  ])("preset: %s", (_name, act, expected) => {
    const { engine, actions } = setup();
    act(actions);
    expect(engine.getState().settings.messagePresets).toEqual(expected ?? presets);
    expect(engine.getState().revision).toBe(expected === null ? 0 : 1);
  });
});
