// Taking a file for the quiz's opening screen: its bytes go to this device's media store and the
// quiz keeps only their key, so a 3 MB video never fills local storage.
import { mediaStore, type MediaStore } from "../lib/mediaStore";
import {
  INTRO_MEDIA_MAX_BYTES,
  QUIZ_LIMITS,
  type IntroMediaType,
  type QuizIntroMedia,
} from "./quizModel";

export type IntroMediaOutcome = { ok: true; media: QuizIntroMedia } | { ok: false; error: string };

const introMediaTypeOf: Record<string, IntroMediaType> = {
  "image/png": "image",
  "image/jpeg": "image",
  "image/webp": "image",
  "video/mp4": "video",
  "video/webm": "video",
};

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
