import { describe, expect, it, vi } from "vitest";
import { detectTimeFormat, detectTimeZone } from "./localeTime";

// A locale formatter that resolves to the given options, or throws.
function localeResolving(options: Partial<Intl.ResolvedDateTimeFormatOptions> | Error) {
  vi.spyOn(Intl, "DateTimeFormat").mockImplementation(function () {
    if (options instanceof Error) throw options;
    return { resolvedOptions: () => options } as Intl.DateTimeFormat;
  } as unknown as typeof Intl.DateTimeFormat);
}

describe("locale time", () => {
  it.each([
    [{ hour12: true }, "1:00:00 PM", "12h"],
    [{ hour12: false }, "1:00:00 PM", "24h"],
    [{}, "1:00:00 pm", "12h"],
    [{}, "13:00:00", "24h"],
    [new Error("no Intl"), "1:00 PM", "24h"],
  ])("format from %j and a local time %s → %s", (options, localTime, format) => {
    localeResolving(options);
    vi.spyOn(Date.prototype, "toLocaleTimeString").mockReturnValue(localTime);
    expect(detectTimeFormat()).toBe(format);
  });

  it.each([
    [{ timeZone: "America/Chicago" }, "America/Chicago"],
    [{ timeZone: "" }, "UTC"],
    [new Error("no Intl"), "UTC"],
  ])("zone from %j → %s", (options, zone) => {
    localeResolving(options);
    expect(detectTimeZone()).toBe(zone);
  });
});
