// Taking a file for the quiz's opening screen: its bytes go to this device's media store and the
// quiz keeps only their key, so a 3 MB video never fills local storage. An opening screen that
// an earlier release stored inside the quiz as a data URL moves there the same way.
import { importDataUrl } from "../lib/dataUrlMedia";
import { mediaStore, type MediaStore } from "../lib/mediaStore";
import {
  INTRO_MEDIA_MAX_BYTES,
  introMediaTypes,
  QUIZ_LIMITS,
  type IntroMediaType,
  type QuizIntroMedia,
} from "./quizModel";
import { isRecord, normaliseIntroMedia } from "./quizNormalise";

export type IntroMediaOutcome = { ok: true; media: QuizIntroMedia } | { ok: false; error: string };

const introMediaTypeOf: Record<string, IntroMediaType> = {
  "image/png": "image",
  "image/jpeg": "image",
  "image/webp": "image",
  "video/mp4": "video",
  "video/webm": "video",
};

// The longest data URL the earlier release stored.
const INTRO_DATA_URL_MAX_LENGTH = 4_500_000;

const mediaTypesOf = (type: IntroMediaType) =>
  Object.keys(introMediaTypeOf).filter((mediaType) => introMediaTypeOf[mediaType] === type);

const tooLarge: Record<IntroMediaType, string> = {
  image: "Intro image must be smaller than 1.5 MB.",
  video: "Intro video must be smaller than 3 MB.",
};

export async function storeIntroMediaFile(
  file: File,
  store: MediaStore = mediaStore,
): Promise<IntroMediaOutcome> {
  const type = introMediaTypeOf[file.type.toLowerCase()];
  if (type === undefined)
    return { ok: false, error: "Use a PNG, JPEG, WebP, MP4 or WebM intro file." };
  if (file.size > INTRO_MEDIA_MAX_BYTES[type]) return { ok: false, error: tooLarge[type] };
  try {
    if (file.size === 0) throw new Error("empty file");
    const mediaKey = await store.put(file);
    return {
      ok: true,
      media: {
        type,
        mediaKey,
        size: file.size,
        fileName: file.name.trim().slice(0, QUIZ_LIMITS.fileNameLength) || "Quiz intro",
        soundEnabled: type === "video",
        loop: true,
      },
    };
  } catch {
    return { ok: false, error: "Koravent could not read that intro file." };
  }
}

// The intro media of a stored quiz held in the data-URL form ({type, dataUrl, fileName, ...}),
// moved into the media store: the record with its key, or null when it cannot be imported.
// Null at once, without a promise, when the stored quiz holds no such media.
export function importStoredIntroMedia(
  stored: unknown,
  store: Pick<MediaStore, "put">,
): Promise<QuizIntroMedia | null> | null {
  if (!isRecord(stored) || !isRecord(stored.introMedia)) return null;
  const legacy = stored.introMedia;
  if (typeof legacy.dataUrl !== "string") return null;
  if (!introMediaTypes.includes(legacy.type as IntroMediaType)) return Promise.resolve(null);
  const type = legacy.type as IntroMediaType;
  return importDataUrl(legacy.dataUrl, mediaTypesOf(type), INTRO_DATA_URL_MAX_LENGTH, store).then(
    (record) =>
      record && normaliseIntroMedia({ ...legacy, mediaKey: record.mediaKey, size: record.size }),
  );
}
