import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { dataUrlFile, importDataUrl } from "./dataUrlMedia";
import { createMediaStore } from "./mediaStore";

const PNG = ["image/png", "image/jpeg"];
const bytesOf = async (blob: Blob) => Array.from(new Uint8Array(await blob.arrayBuffer()));

describe("data URL media", () => {
  it("gives the file of a base64 data URL, its media type in lower case", async () => {
    const file = dataUrlFile("DATA:IMAGE/PNG;BASE64,iVBORw==", PNG, 100);
    expect(file?.type).toBe("image/png");
    expect(await bytesOf(file!)).toEqual([0x89, 0x50, 0x4e, 0x47]);
  });

  it.each([
    ["another media type", "data:image/gif;base64,R0lG"],
    ["more than the longest length", `data:image/png;base64,${"A".repeat(80)}`],
    ["no base64 marker", "data:image/png,iVBORw=="],
    ["characters outside base64", "data:image/png;base64,iVBO Rw=="],
    ["base64 of an impossible length", "data:image/png;base64,iVBOR"],
    ["no data", "data:image/png;base64,"],
    ["no text", 42],
  ])("gives nothing for %s", (_name, value) => {
    expect(dataUrlFile(value, PNG, 100)).toBeNull();
  });

  it("imports into the media store, or gives null when the store refuses", async () => {
    const store = createMediaStore(() => new IDBFactory());
    const record = await importDataUrl("data:image/jpeg;base64,/9j/", PNG, 100, store);
    expect(record).toEqual({
      mediaKey: expect.stringMatching(/^sha256-/),
      mediaType: "image/jpeg",
      size: 3,
    });
    expect(await bytesOf((await store.get(record!.mediaKey))!)).toEqual([0xff, 0xd8, 0xff]);
    const refusing = { put: () => Promise.reject(new Error("quota")) };
    expect(await importDataUrl("data:image/jpeg;base64,/9j/", PNG, 100, refusing)).toBeNull();
  });
});
