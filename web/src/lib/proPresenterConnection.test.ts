import { describe, expect, it } from "vitest";
import {
  disconnected,
  macroPickerOptions,
  portFromField,
  proPresenterConnection,
  type ProPresenterConnectionEvent,
} from "./proPresenterConnection";

const run = (...events: ProPresenterConnectionEvent[]) =>
  events.reduce(proPresenterConnection, disconnected);

const macros = (count: number) =>
  Array.from({ length: count }, (_, i) => ({
    id: `m${i}`,
    name: `Macro ${i}`,
  }));

describe("the ProPresenter section's lines", () => {
  it.each([
    [[{ type: "connected", macros: macros(1) }], "Connected. Found 1 macro.", false],
    [[{ type: "connected", macros: macros(2) }], "Connected. Found 2 macros.", false],
    [
      [{ type: "connected", macros: [] }],
      "Connected. No macros have been created in ProPresenter yet.",
      false,
    ],
    [
      [
        {
          type: "connection-failed",
          reason: new Error("ProPresenter returned HTTP 404."),
        },
      ],
      "ProPresenter returned HTTP 404.",
      true,
    ],
    [
      [{ type: "connection-failed", reason: new TypeError("Failed to fetch") }],
      "Failed to fetch",
      true,
    ],
    // Whatever the native command said, the page says its own sentence.
    [
      [
        {
          type: "connection-failed",
          reason: "Enter a valid ProPresenter computer address.",
        },
      ],
      "Koravent could not reach ProPresenter on this network.",
      true,
    ],
  ] as const)("%o → %s", (events, text, error) => {
    expect(run(...events).connectionMessage).toEqual({ text, error });
  });

  it.each([
    [{ type: "macro-triggered" }, "Test macro triggered.", false],
    [
      {
        type: "macro-failed",
        reason: new Error("ProPresenter returned HTTP 500."),
      },
      "ProPresenter returned HTTP 500.",
      true,
    ],
    [
      {
        type: "macro-failed",
        reason: "Koravent could not reach ProPresenter.",
      },
      "The macro could not be triggered.",
      true,
    ],
  ] as const)("a launch macro test %o → %s", (event, text, error) => {
    const state = run({ type: "connected", macros: macros(1) }, { type: "macro-testing" }, event);
    expect(state.macroMessage).toEqual({ text, error });
    // Testing the macro cleared the connection line.
    expect(state.connectionMessage).toBeNull();
  });

  it("forgets the macros on a failed test and on a reset", () => {
    const connected = run({ type: "connected", macros: macros(2) });
    expect(connected).toMatchObject({ connected: true, macros: macros(2) });
    expect(
      proPresenterConnection(connected, {
        type: "connection-failed",
        reason: "x",
      }),
    ).toMatchObject({ connected: false, macros: [] });
    expect(proPresenterConnection(connected, { type: "reset" })).toEqual(disconnected);
  });

  it("marks a test running until it ends", () => {
    expect(run({ type: "connecting" }).connecting).toBe(true);
    expect(run({ type: "connecting" }, { type: "connected", macros: [] }).connecting).toBe(false);
  });
});

describe("a macro picker", () => {
  it("lists a stored id it cannot verify first, after No macro", () => {
    expect(macroPickerOptions(macros(1), "gone")).toEqual([
      { value: "", label: "No macro" },
      { value: "gone", label: "Saved macro — reconnect to verify" },
      { value: "m0", label: "Macro 0" },
    ]);
    expect(macroPickerOptions(macros(1), "m0")).toHaveLength(2);
  });
});

describe("the API port field", () => {
  it.each([
    ["1025", 1025],
    ["", 50001],
    ["0", 50001],
    ["abc", 50001],
    ["70000", 70000],
    ["50001.5", 50001.5],
  ])("%s stores %d", (text, port) => {
    expect(portFromField(text)).toBe(port);
  });
});
