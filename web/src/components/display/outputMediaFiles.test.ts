import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { createMediaStore, type MediaStore } from "../../lib/mediaStore";
import { takeBackgroundFile, takeLogoFile } from "./outputMediaFiles";

const fileOf = (size: number, type: string) => new File([new Uint8Array(size)], "chosen", { type });
const freshStore = () => createMediaStore(() => new IDBFactory());
const failingStore: MediaStore = {
  put: () => Promise.reject(new Error("quota")),
  get: () => Promise.resolve(undefined),
  remove: () => Promise.resolve(),
  removeWhere: () => Promise.resolve([]),
};
const unreadable = (type: string) => {
  const file = fileOf(10, type);
  file.arrayBuffer = () => Promise.reject(new Error("gone"));
  return file;
};

describe("logo and background file checks", () => {
  it.each([
    ["a GIF logo", () => takeLogoFile(fileOf(10, "image/gif"), freshStore()), "Use a PNG, JPEG or WebP image."],
    ["a 1,500,001-byte PNG logo", () => takeLogoFile(fileOf(1_500_001, "image/png"), freshStore()), "Logo must be smaller than 1.5 MB."],
    ["an unreadable logo", () => takeLogoFile(unreadable("image/png"), freshStore()), "Koravent could not read that image."],
    ["a logo the device cannot store", () => takeLogoFile(fileOf(10, "image/png"), failingStore), "Koravent could not store this file on this device."],
    ["a GIF background", () => takeBackgroundFile(fileOf(10, "image/gif"), freshStore()), "Use PNG, JPEG, WebP, MP4 or WebM."],
    ["a 1,500,001-byte JPEG background", () => takeBackgroundFile(fileOf(1_500_001, "image/jpeg"), freshStore()), "Image must be smaller than 1.5 MB."],
    ["a 3,000,001-byte MP4 background", () => takeBackgroundFile(fileOf(3_000_001, "video/mp4"), freshStore()), "Video must be smaller than 3 MB."],
    ["an unreadable background", () => takeBackgroundFile(unreadable("video/webm"), freshStore()), "Koravent could not read that file."],
    ["a background the device cannot store", () => takeBackgroundFile(fileOf(10, "image/webp"), failingStore), "Koravent could not store this file on this device."],
  ])("refuses %s", async (_, take, error) => {
    expect(await take()).toEqual({ ok: false, error });
  });

  it("keeps a 1,500,000-byte PNG logo in the media store, the output carrying only key, type and size", async () => {
    const store = freshStore();
    const taken = await takeLogoFile(fileOf(1_500_000, "image/png"), store);
    if (!taken.ok) throw new Error(taken.error);
    expect(taken.value).toEqual({ mediaKey: expect.stringMatching(/^sha256-/), mediaType: "image/png", size: 1_500_000 });
    expect((await store.get(taken.value.mediaKey))?.size).toBe(1_500_000);
  });

  it("takes a 2,900,000-byte WebM background as a video", async () => {
    const taken = await takeBackgroundFile(fileOf(2_900_000, "video/webm"), freshStore());
    expect(taken).toMatchObject({ ok: true, value: { type: "video", media: { mediaType: "video/webm", size: 2_900_000 } } });
  });
});
