// Taking a logo or background file for an output: the checks the operator sees, then the bytes
// go to this device's media store and the output keeps only their key, type and size.
import type { MediaStore } from "../../lib/mediaStore";
import {
  BACKGROUND_MEDIA_TYPES,
  LOGO_MEDIA_TYPES,
  storeOutputMediaFile,
  type BackgroundMediaType,
  type OutputMedia,
} from "../../stores/outputsStore";

export type MediaFileOutcome<T> = { ok: true; value: T } | { ok: false; error: string };

const IMAGE_MAX_BYTES = 1_500_000;
const VIDEO_MAX_BYTES = 3_000_000;
export const LOGO_ACCEPT = LOGO_MEDIA_TYPES.join(",");
export const BACKGROUND_ACCEPT = [
  ...BACKGROUND_MEDIA_TYPES.image,
  ...BACKGROUND_MEDIA_TYPES.video,
].join(",");

function backgroundTypeOf(mediaType: string): BackgroundMediaType | undefined {
  if (BACKGROUND_MEDIA_TYPES.image.includes(mediaType)) return "image";
  if (BACKGROUND_MEDIA_TYPES.video.includes(mediaType)) return "video";
  return undefined;
}

// Reads the bytes first so that an unreadable file and a failed store write say different things.
async function keep(
  file: File,
  readError: string,
  store: MediaStore | undefined,
): Promise<MediaFileOutcome<OutputMedia>> {
  let bytes: ArrayBuffer;
  try {
    bytes = await file.arrayBuffer();
    if (bytes.byteLength === 0) throw new Error("empty file");
  } catch {
    return { ok: false, error: readError };
  }
  const stored = await storeOutputMediaFile(new Blob([bytes], { type: file.type }), store);
  return stored.ok ? { ok: true, value: stored.media } : stored;
}

export async function takeLogoFile(
  file: File,
  store?: MediaStore,
): Promise<MediaFileOutcome<OutputMedia>> {
  if (!(LOGO_MEDIA_TYPES as readonly string[]).includes(file.type))
    return { ok: false, error: "Use a PNG, JPEG or WebP image." };
  if (file.size > IMAGE_MAX_BYTES) return { ok: false, error: "Logo must be smaller than 1.5 MB." };
  return keep(file, "Koravent could not read that image.", store);
}

export async function takeBackgroundFile(
  file: File,
  store?: MediaStore,
): Promise<MediaFileOutcome<{ media: OutputMedia; type: BackgroundMediaType }>> {
  const type = backgroundTypeOf(file.type);
  if (type === undefined) return { ok: false, error: "Use PNG, JPEG, WebP, MP4 or WebM." };
  if (type === "image" && file.size > IMAGE_MAX_BYTES)
    return { ok: false, error: "Image must be smaller than 1.5 MB." };
  if (type === "video" && file.size > VIDEO_MAX_BYTES)
    return { ok: false, error: "Video must be smaller than 3 MB." };
  const kept = await keep(file, "Koravent could not read that file.", store);
  return kept.ok ? { ok: true, value: { media: kept.value, type } } : kept;
}
