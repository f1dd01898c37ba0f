import { IDBFactory } from "fake-indexeddb";
import { describe, expect, it } from "vitest";
import { createMediaStore, type MediaStore } from "../lib/mediaStore";
import { normaliseIntroMedia } from "./quizNormalise";
import { storeIntroMediaFile } from "./quizIntroMedia";

const sized = (size: number, type: string, name = "intro") =>
  new File([new Uint8Array(size)], name, { type });

describe("intro media files", () => {
  it.each([
    ["a GIF", sized(10, "image/gif"), "Use a PNG, JPEG, WebP, MP4 or WebM intro file."],
    ["a 2 MB image", sized(2_000_000, "image/png"), "Intro image must be smaller than 1.5 MB."],
    ["a 4 MB video", sized(4_000_000, "video/mp4"), "Intro video must be smaller than 3 MB."],
    ["an empty file", sized(0, "image/png"), "Koravent could not read that intro file."],
  ])("refuses %s", async (_name, file, error) => {
    expect(
      await storeIntroMediaFile(
        file,
        createMediaStore(() => new IDBFactory()),
      ),
    ).toEqual({
      ok: false,
      error,
    });
  });

  it("keeps the bytes on this device and gives the quiz only their key", async () => {
    const store = createMediaStore(() => new IDBFactory());
    const outcome = await storeIntroMediaFile(
      sized(2_900_000, "VIDEO/WEBM", " walk-in.webm "),
      store,
    );
    expect(outcome).toEqual({
      ok: true,
      media: {
        type: "video",
        mediaKey: expect.stringMatching(/^sha256-/),
        size: 2_900_000,
        fileName: "walk-in.webm",
        soundEnabled: true,
        loop: true,
      },
    });
    if (!outcome.ok) return;
    expect(normaliseIntroMedia(outcome.media)).toEqual(outcome.media);
    expect((await store.get(outcome.media.mediaKey))?.size).toBe(2_900_000);
  });

  it("takes an image of exactly 1.5 MB with sound off", async () => {
    const outcome = await storeIntroMediaFile(
      sized(1_500_000, "image/jpeg", ""),
      createMediaStore(() => new IDBFactory()),
    );
    expect(outcome).toMatchObject({
      ok: true,
      media: { type: "image", fileName: "Quiz intro", soundEnabled: false },
    });
  });

  it("reports a store that cannot keep the file", async () => {
    const broken: MediaStore = {
      put: () => Promise.reject(new Error("quota")),
      get: () => Promise.resolve(undefined),
      remove: () => Promise.resolve(),
    };
    expect(await storeIntroMediaFile(sized(10, "image/png"), broken)).toEqual({
      ok: false,
      error: "Koravent could not read that intro file.",
    });
  });
});
