import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { createMediaStore, type MediaStore } from "../lib/mediaStore";
import { quizStateKey } from "./quizKeys";
import { initialQuizState } from "./quizModel";
import { normaliseIntroMedia } from "./quizNormalise";
import { storeIntroMediaFile } from "./quizIntroMedia";
import { quizHarness } from "./quizTestKit";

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
      removeWhere: () => Promise.resolve([]),
    };
    expect(await storeIntroMediaFile(sized(10, "image/png"), broken)).toEqual({
      ok: false,
      error: "Koravent could not read that intro file.",
    });
  });
});

describe("an opening screen stored as a data URL by an earlier release", () => {
  const dataUrl = (type: string, bytes: number[]) =>
    `data:${type};base64,${btoa(String.fromCharCode(...bytes))}`;
  const video = dataUrl("video/mp4", [0, 0, 0, 24, 0x66]);
  const storeQuiz = (introMedia: unknown) =>
    localStorage.setItem(
      quizStateKey("signed-out"),
      JSON.stringify({ ...initialQuizState(), revision: 3, updatedAt: 500, introMedia }),
    );
  // Enough for a refused import to settle; a successful one is awaited by its result instead.
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

  beforeEach(() => localStorage.clear());

  it("is imported once into the media store and replaced by its record", async () => {
    storeQuiz({ type: "video", dataUrl: video, fileName: "walk-in.mp4", loop: false });
    const store = createMediaStore(() => new IDBFactory());
    const quiz = quizHarness({ mediaStore: store });
    await vi.waitFor(() => expect(quiz.state().introMedia).not.toBeNull());
    const media = quiz.state().introMedia!;
    expect(media).toEqual({
      type: "video",
      mediaKey: expect.stringMatching(/^sha256-/),
      size: 5,
      fileName: "walk-in.mp4",
      soundEnabled: false,
      loop: false,
    });
    const stored = await store.get(media.mediaKey);
    expect(stored?.type).toBe("video/mp4");
    expect(Array.from(new Uint8Array(await stored!.arrayBuffer()))).toEqual([0, 0, 0, 24, 0x66]);
    expect(quiz.state().revision).toBe(4);
    expect(quiz.channels[0]!.published).toEqual([quiz.state()]);
    expect(quiz.activity).toEqual([]);
  });

  it.each([
    ["a video stored as an image", { type: "image", dataUrl: video }, 0],
    ["a GIF", { type: "image", dataUrl: dataUrl("image/gif", [0x47]) }, 0],
    ["one the media store refuses", { type: "video", dataUrl: video }, 1],
  ])("drops %s and changes nothing else", async (_name, introMedia, puts) => {
    storeQuiz(introMedia);
    const put = vi.fn(() => Promise.reject(new Error("quota")));
    const quiz = quizHarness({ mediaStore: { ...createMediaStore(), put } });
    await settled();
    expect(put).toHaveBeenCalledTimes(puts);
    expect(quiz.state()).toMatchObject({ revision: 3, introMedia: null });
    expect(quiz.channels[0]!.published).toEqual([]);
  });

  it("never replaces an opening screen chosen while the import ran", async () => {
    storeQuiz({ type: "video", dataUrl: video });
    const store = createMediaStore(() => new IDBFactory());
    const put = vi.fn(store.put);
    const quiz = quizHarness({ mediaStore: { ...store, put } });
    const chosen = {
      type: "image",
      mediaKey: `sha256-${"b".repeat(64)}`,
      size: 10,
      fileName: "logo.png",
      soundEnabled: false,
      loop: true,
    } as const;
    quiz.actions.setIntroMedia(chosen);
    expect(quiz.state().revision).toBe(4);
    expect(put).toHaveBeenCalledTimes(1);
    await put.mock.results[0]!.value;
    await settled();
    expect(quiz.state()).toMatchObject({ revision: 4, introMedia: chosen });
  });
});
