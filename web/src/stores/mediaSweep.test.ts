import { IDBFactory } from "fake-indexeddb";
import { beforeEach, describe, expect, it } from "vitest";
import { createMediaStore } from "../lib/mediaStore";
import { sweepUnusedMedia, UNUSED_MEDIA_AGE_MS } from "./mediaSweep";
import { OUTPUTS_LIVE_STORAGE_KEY, OUTPUTS_STORAGE_KEY } from "./outputsEngine";
import { builtInOutput, type OutputSettings } from "./outputsModel";
import { quizAccountPart, quizStateKey } from "./quizKeys";
import { initialQuizState } from "./quizModel";

const T0 = 1_700_000_000_000;
const DAY = UNUSED_MEDIA_AGE_MS;

const record = (mediaKey: string) => ({ mediaKey, mediaType: "image/png", size: 1 });
const outputWith = (settings: Partial<OutputSettings>) => ({
  ...builtInOutput(),
  settings: { ...builtInOutput().settings, ...settings },
});
const quizWith = (mediaKey: string) =>
  JSON.stringify({
    ...initialQuizState(),
    introMedia: { type: "image", mediaKey, size: 1, fileName: "intro.png" },
  });
const store = (key: string, value: unknown) =>
  localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));

beforeEach(() => localStorage.clear());

describe("sweeping the media store at the main window's start", () => {
  it("removes only files no stored state names that are more than a day old", async () => {
    let now = T0;
    const media = createMediaStore(
      () => new IDBFactory(),
      () => now,
    );
    const put = (byte: number) =>
      media.put(new Blob([new Uint8Array([byte])], { type: "image/png" }));
    const logo = await put(1);
    const background = await put(2);
    const signedOutIntro = await put(3);
    const accountIntro = await put(4);
    const replacedLogo = await put(5);
    now = T0 + DAY;
    const justChosen = await put(6);

    store(OUTPUTS_STORAGE_KEY, [outputWith({ brandLogo: record(logo) })]);
    store(OUTPUTS_LIVE_STORAGE_KEY, {
      revision: 2,
      updatedAt: T0,
      outputs: [outputWith({ backgroundMedia: record(background), backgroundMediaType: "image" })],
    });
    store(quizStateKey("signed-out"), quizWith(signedOutIntro));
    const account = quizAccountPart(JSON.stringify({ email: "ada@example.org" }));
    store(quizStateKey(account), quizWith(accountIntro));
    // Not a quiz state: its key names nothing.
    store(`koravent.quiz-history.${account}.v1`, quizWith(replacedLogo));

    expect(await sweepUnusedMedia(T0 + DAY, media)).toEqual([]);
    expect(await sweepUnusedMedia(T0 + DAY + 1, media)).toEqual([replacedLogo]);
    for (const kept of [logo, background, signedOutIntro, accountIntro, justChosen])
      expect(await media.get(kept)).toBeDefined();
    expect(await media.get(replacedLogo)).toBeUndefined();
  });

  it("removes every old file when storage names none", async () => {
    const media = createMediaStore(
      () => new IDBFactory(),
      () => T0,
    );
    const key = await media.put(new Blob([new Uint8Array([7])], { type: "video/mp4" }));
    store(OUTPUTS_STORAGE_KEY, "not json");
    expect(await sweepUnusedMedia(T0 + 2 * DAY, media)).toEqual([key]);
  });
});
