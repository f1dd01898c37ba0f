// Media an earlier release kept inside its stored records as base64 data URLs
// ("data:image/png;base64,…"). Loading such a record moves the bytes into the media store, and
// the record keeps only their key from then on.
import type { MediaRecord, MediaStore } from "./mediaStore";

const BASE64_DATA_URL = /^data:([a-z0-9.+-]+\/[a-z0-9.+-]+);base64,([a-z0-9+/]+={0,2})$/i;

// The file a data URL holds: text of at most `maxLength` characters, of one of the media types
// (compared in any letter case), with non-empty base64 data. Null for anything else.
export function dataUrlFile(
  value: unknown,
  mediaTypes: readonly string[],
  maxLength: number,
): Blob | null {
  if (typeof value !== "string" || value.length > maxLength) return null;
  const parts = BASE64_DATA_URL.exec(value);
  if (parts === null) return null;
  const mediaType = parts[1]!.toLowerCase();
  if (!mediaTypes.includes(mediaType)) return null;
  let text: string;
  try {
    text = atob(parts[2]!);
  } catch {
    // Base64 of an impossible length.
    return null;
  }
  const bytes = new Uint8Array(text.length);
  for (let index = 0; index < text.length; index += 1) bytes[index] = text.charCodeAt(index);
  return new Blob([bytes], { type: mediaType });
}

// The record of the imported file, or null when the data URL is unusable or the media store
// refuses the file: such media cannot come back, and the caller drops it.
export async function importDataUrl(
  value: unknown,
  mediaTypes: readonly string[],
  maxLength: number,
  store: Pick<MediaStore, "put">,
): Promise<MediaRecord | null> {
  const file = dataUrlFile(value, mediaTypes, maxLength);
  if (file === null) return null;
  try {
    return {
      mediaKey: await store.put(file),
      mediaType: file.type,
      size: file.size,
    };
  } catch {
    return null;
  }
}
