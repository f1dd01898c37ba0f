import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ensureSettingsStarted, settingsStore } from "../stores/settingsStore";
import { stubDesktopHost } from "../test/desktopHost";
import { rejectionOf } from "../test/rejection";
import {
  listProPresenterMacros,
  macrosOfBody,
  proPresenterRequest,
  proPresenterTarget,
  runProPresenterMacro,
  triggerProPresenterMacro,
} from "./propresenter";

const invoke = vi.fn<(command: string, args?: object) => Promise<unknown>>();

beforeEach(() => {
  localStorage.clear();
  ensureSettingsStarted();
  settingsStore.update({
    proPresenterEnabled: true,
    proPresenterHost: " 192.168.1.20 ",
    proPresenterPort: 50001,
  });
  invoke.mockReset();
  stubDesktopHost(invoke);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("macro entries of a listing", () => {
  it.each([
    ["an array", [{ id: "a", name: "A" }], [{ id: "a", name: "A" }]],
    ["{macros}", { macros: [{ id: "a", name: "A" }] }, [{ id: "a", name: "A" }]],
    ["{macros} that is no list", { macros: { id: "a" } }, []],
    ["no list at all", "macros", []],
    ["null", null, []],
    ["a text id", [{ id: "t", macroName: "T" }], [{ id: "t", name: "T" }]],
    ["an id {string}", [{ id: { string: "s" }, name: "S" }], [{ id: "s", name: "S" }]],
    [
      "ProPresenter's own {uuid, name, index}",
      [{ id: { uuid: "U-1", name: "Walk in", index: 0 }, color: {} }],
      [{ id: "U-1", name: "Walk in" }],
    ],
    [
      "{string} before {uuid}, name before id.name",
      [{ id: { string: "s", uuid: "u", name: "inner" }, name: "outer" }],
      [{ id: "s", name: "outer" }],
    ],
    ["a top-level uuid", [{ uuid: "u", name: "U" }], [{ id: "u", name: "U" }]],
    ["a macroID", [{ macroID: "m", name: "M" }], [{ id: "m", name: "M" }]],
    // The first present key decides, even when it is no text.
    ["an id of the wrong kind", [{ id: 5, uuid: "u", name: "U" }], []],
    [
      "empties dropped, order kept",
      [
        { id: "b", name: "B" },
        { id: "", name: "No id" },
        { id: "x", name: "" },
        "not an entry",
        { id: "a", name: "A" },
      ],
      [
        { id: "b", name: "B" },
        { id: "a", name: "A" },
      ],
    ],
  ])("%s", (_shape, body, macros) => {
    expect(macrosOfBody(body)).toEqual(macros);
  });
});

describe("a request", () => {
  it("goes through the desktop host with the trimmed host, whatever the switch", async () => {
    settingsStore.update({ proPresenterEnabled: false });
    invoke.mockResolvedValue({ status: 200, body: [{ id: "a", name: "A" }] });
    expect(await listProPresenterMacros()).toEqual([{ id: "a", name: "A" }]);
    expect(invoke).toHaveBeenCalledWith("propresenter_request", {
      host: "192.168.1.20",
      port: 50001,
      path: "/v1/macros",
    });
  });

  it.each([
    ["   ", 50001, "Enter the ProPresenter computer address."],
    ["127.0.0.1", 0, "Enter a valid ProPresenter API port."],
    ["127.0.0.1", 70000, "Enter a valid ProPresenter API port."],
    ["127.0.0.1", 1.5, "Enter a valid ProPresenter API port."],
  ])("refuses host %j port %d on this side, with an Error", (host, port, text) => {
    const target = () => proPresenterTarget({ proPresenterHost: host, proPresenterPort: port });
    expect(target).toThrow(Error);
    expect(target).toThrow(text);
  });

  it("lets a host with a space inside through to the native checks", () => {
    expect(proPresenterTarget({ proPresenterHost: " a b ", proPresenterPort: 1 })).toEqual({
      host: "a b",
      port: 1,
    });
  });

  it("passes a native refusal on as the plain text it is", async () => {
    invoke.mockRejectedValue("Enter a valid ProPresenter computer address.");
    expect(await rejectionOf(listProPresenterMacros())).toBe(
      "Enter a valid ProPresenter computer address.",
    );
  });

  it("fails a listing answered outside 2xx with the status", async () => {
    invoke.mockResolvedValue({ status: 404, body: null });
    const reason = await rejectionOf(listProPresenterMacros());
    expect((reason as Error).message).toBe("ProPresenter returned HTTP 404.");
  });

  it("in a plain browser, fetches directly and reads a body that is no JSON as null", async () => {
    delete window.__KORAVENT_HOST__;
    const fetch = vi.fn(async (_url: string) => new Response("not json", { status: 200 }));
    vi.stubGlobal("fetch", fetch);
    expect(await proPresenterRequest("/v1/macros")).toEqual({
      status: 200,
      body: null,
    });
    expect(fetch.mock.calls[0]?.[0]).toBe("http://192.168.1.20:50001/v1/macros");
  });
});

describe("running a macro", () => {
  it.each([
    ["switched off", { proPresenterEnabled: false }, "m"],
    ["an empty id", {}, ""],
  ])("does nothing when %s", async (_case, patch, id) => {
    settingsStore.update(patch);
    await runProPresenterMacro(id);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("encodes the id as one path part", async () => {
    invoke.mockResolvedValue({ status: 204, body: null });
    await runProPresenterMacro("a?b#c");
    expect(invoke).toHaveBeenCalledWith("propresenter_request", {
      host: "192.168.1.20",
      port: 50001,
      path: "/v1/macro/a%3Fb%23c/trigger",
    });
  });

  it("fails outside 2xx with the status", async () => {
    invoke.mockResolvedValue({ status: 500, body: null });
    const reason = await rejectionOf(runProPresenterMacro("m"));
    expect((reason as Error).message).toBe("ProPresenter returned HTTP 500.");
  });

  it("refuses an emptied host or an out-of-range port before any native call", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    settingsStore.update({ proPresenterHost: "" });
    const reason = await rejectionOf(runProPresenterMacro("m"));
    expect((reason as Error).message).toBe("Enter the ProPresenter computer address.");
    triggerProPresenterMacro("m");
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith("ProPresenter macro trigger failed", reason),
    );
    settingsStore.update({ proPresenterHost: "127.0.0.1", proPresenterPort: 99999 });
    expect(((await rejectionOf(runProPresenterMacro("m"))) as Error).message).toBe(
      "Enter a valid ProPresenter API port.",
    );
    expect(invoke).not.toHaveBeenCalled();
    warn.mockRestore();
  });

  it("as a trigger, only writes a failure to the console", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    invoke.mockRejectedValue("Koravent could not reach ProPresenter.");
    expect(() => triggerProPresenterMacro("m")).not.toThrow();
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith(
        "ProPresenter macro trigger failed",
        "Koravent could not reach ProPresenter.",
      ),
    );
  });
});
