// Logo and background files of an output go to this device's media store; the output keeps
// only their key, media type and size, so local storage never fills with picture bytes.
import { mediaStore, type MediaStore } from "../lib/mediaStore";
import type { OutputMedia } from "./outputsModel";

export const MEDIA_STORE_FAILED = "Koravent could not store this file on this device.";

export type OutputMediaOutcome = { ok: true; media: OutputMedia } | { ok: false; error: string };

// The caller has checked the file's type and size; this only stores it.
export async function storeOutputMediaFile(
  file: Blob,
  store: MediaStore = mediaStore,
): Promise<OutputMediaOutcome> {
  try {
    const mediaKey = await store.put(file);
    return {
      ok: true,
      media: { mediaKey, mediaType: file.type.toLowerCase(), size: file.size },
    };
  } catch {
    return { ok: false, error: MEDIA_STORE_FAILED };
  }
}
