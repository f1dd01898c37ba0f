// The organisation logo of the reports: a chosen image is checked, decoded, scaled to fit
// 640 × 240 on a white background and stored as a JPEG data URL. Decoding and encoding come from
// a codec, so every step can be driven exactly without a browser's image stack.
import { LOGO_MAX_LENGTH, LOGO_PREFIX } from "../stores/appSettings";

const REPORT_LOGO_TYPES = ["image/png", "image/jpeg", "image/webp"] as const;
export const REPORT_LOGO_ACCEPT = REPORT_LOGO_TYPES.join(",");

const MAX_FILE_BYTES = 2_000_000;
const MAX_WIDTH = 640;
const MAX_HEIGHT = 240;
const JPEG_QUALITY = 0.86;

const LOGO_WRONG_TYPE = "Use a PNG, JPEG or WebP image.";
const LOGO_TOO_BIG = "Logo must be smaller than 2 MB.";
const LOGO_UNREADABLE = "Koravent could not read that image.";
const LOGO_UNPROCESSABLE = "Koravent could not process that image.";
const LOGO_STILL_TOO_LARGE = "That logo is still too large after resizing. Try a simpler image.";

export interface DecodedLogo {
  width: number;
  height: number;
  // Draws the image at this size over white and encodes it as a JPEG data URL at this quality;
  // null when there is no drawing surface.
  encodeJpeg(width: number, height: number, quality: number): string | null;
  release(): void;
}

export interface LogoCodec {
  // Null when the bytes are not an image this webview can decode.
  decode(file: Blob): Promise<DecodedLogo | null>;
}

export type LogoOutcome = { ok: true; dataUrl: string } | { ok: false; error: string };

// The stored size: never enlarged, at least one pixel each way.
function logoSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, MAX_WIDTH / width, MAX_HEIGHT / height);
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}

export async function processLogo(file: Blob, codec: LogoCodec): Promise<LogoOutcome> {
  if (!(REPORT_LOGO_TYPES as readonly string[]).includes(file.type)) {
    return { ok: false, error: LOGO_WRONG_TYPE };
  }
  if (file.size > MAX_FILE_BYTES) return { ok: false, error: LOGO_TOO_BIG };
  const image = await codec.decode(file);
  if (image === null) return { ok: false, error: LOGO_UNREADABLE };
  let dataUrl: string | null;
  try {
    const size = logoSize(image.width, image.height);
    dataUrl = image.encodeJpeg(size.width, size.height, JPEG_QUALITY);
  } finally {
    image.release();
  }
  // A webview without a JPEG encoder hands back PNG, which the settings store would drop while
  // the page looked successful.
  if (dataUrl === null || !dataUrl.startsWith(LOGO_PREFIX)) {
    return { ok: false, error: LOGO_UNPROCESSABLE };
  }
  if (dataUrl.length > LOGO_MAX_LENGTH) return { ok: false, error: LOGO_STILL_TOO_LARGE };
  return { ok: true, dataUrl };
}

function drawJpeg(
  image: CanvasImageSource,
  width: number,
  height: number,
  quality: number,
): string | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (context === null) return null;
  // JPEG has no transparency: a transparent logo would otherwise turn black.
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.drawImage(image, 0, 0, width, height);
  return canvas.toDataURL("image/jpeg", quality);
}

async function decodeWithElement(file: Blob): Promise<DecodedLogo | null> {
  const address = URL.createObjectURL(file);
  const element = new Image();
  try {
    element.src = address;
    await element.decode();
  } catch {
    URL.revokeObjectURL(address);
    return null;
  }
  return {
    width: element.naturalWidth,
    height: element.naturalHeight,
    encodeJpeg: (width, height, quality) => drawJpeg(element, width, height, quality),
    release: () => URL.revokeObjectURL(address),
  };
}

// The page's own decoder: an image bitmap where the webview has one, else an image element.
export const browserLogoCodec: LogoCodec = {
  async decode(file) {
    if (typeof createImageBitmap !== "function") return decodeWithElement(file);
    let bitmap: ImageBitmap;
    try {
      bitmap = await createImageBitmap(file);
    } catch {
      return null;
    }
    return {
      width: bitmap.width,
      height: bitmap.height,
      encodeJpeg: (width, height, quality) => drawJpeg(bitmap, width, height, quality),
      release: () => bitmap.close(),
    };
  },
};
