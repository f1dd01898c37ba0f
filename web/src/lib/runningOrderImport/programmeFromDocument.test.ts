import { describe, expect, it, vi } from "vitest";
import { getProgrammes } from "../../stores/programmeStore";
import { createProgrammeFromDocument } from "./programmeFromDocument";

// A reader library that failed without a message of its own.
vi.mock("./importRunningOrder", () => ({
  importRunningOrder: async () => ({ ok: false, error: "" }),
}));

describe("createProgrammeFromDocument", () => {
  it("words a failure without a message itself and creates nothing", async () => {
    const before = getProgrammes();
    expect(
      await createProgrammeFromDocument({
        name: "service.docx",
        size: 10,
        arrayBuffer: async () => new ArrayBuffer(10),
      }),
    ).toEqual({ ok: false, error: "This document could not be imported." });
    expect(getProgrammes()).toBe(before);
  });
});
