// Puts the organisation's accent colour and logo, or its name, on a finished report document.
import type { PDFDocument, PDFFont, PDFImage, RGB } from "pdf-lib";
import { drawableBrandName } from "./brandName";

export interface ReportBranding {
  organisationName: string;
  logoDataUrl: string | null;
  accentColor: string | null;
}

const NAME_LIMIT = 80;
const DEFAULT_ACCENT = [0.02, 0.48, 0.22] as const;
const LOGO_HEIGHT = 26;
const LOGO_WIDTH = 190;
const NAME_WIDTH = 252;

/** "#rrggbb" in either case as fractions; anything else gives the product green. */
export function accentFractions(color: string | null): readonly [number, number, number] {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(color ?? "");
  if (match === null) return DEFAULT_ACCENT;
  const channel = (hex: string | undefined) => parseInt(hex ?? "0", 16) / 255;
  return [channel(match[1]), channel(match[2]), channel(match[3])];
}

function logoBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(",");
  if (comma < 0) throw new Error("Invalid organisation logo.");
  return Uint8Array.from(atob(dataUrl.slice(comma + 1)), (character) => character.charCodeAt(0));
}

// A logo that cannot be read is left out: the name stands in its place.
async function embedLogo(document: PDFDocument, dataUrl: string | null): Promise<PDFImage | null> {
  if (dataUrl === null || dataUrl === "") return null;
  try {
    const bytes = logoBytes(dataUrl);
    return dataUrl.startsWith("data:image/png")
      ? await document.embedPng(bytes)
      : await document.embedJpg(bytes);
  } catch {
    return null;
  }
}

/** The name's size at 14 pt or less, so that it stays within 252 points, but never below 8. */
export function brandNameSize(widthAt14: number): number {
  return Math.max(8, Math.min(14, (NAME_WIDTH / widthAt14) * 14));
}

export async function brandReportPdf(
  bytes: Uint8Array,
  branding: ReportBranding,
): Promise<Uint8Array> {
  const name = branding.organisationName.trim().slice(0, NAME_LIMIT);
  if (name === "" && !branding.logoDataUrl && !branding.accentColor) return bytes;

  const { PDFDocument, StandardFonts, rgb } = await import("pdf-lib");
  const document = await PDFDocument.load(bytes);
  const font: PDFFont = await document.embedFont(StandardFonts.HelveticaBold);
  const accent: RGB = rgb(...accentFractions(branding.accentColor));
  const logo = await embedLogo(document, branding.logoDataUrl);
  const label = drawableBrandName(name, new Set(font.getCharacterSet()));
  const labelSize = brandNameSize(font.widthOfTextAtSize(label, 14));

  for (const page of document.getPages()) {
    const { width, height } = page.getSize();
    page.drawRectangle({ x: 0, y: height - 10, width, height: 10, color: accent });
    page.drawRectangle({ x: 39, y: height - 58, width: 270, height: 37, color: rgb(1, 1, 1) });
    if (logo !== null) {
      const scale = Math.min(LOGO_HEIGHT / logo.height, LOGO_WIDTH / logo.width);
      const logoHeight = logo.height * scale;
      page.drawImage(logo, {
        x: 42,
        y: height - 21 - (37 + logoHeight) / 2,
        width: logo.width * scale,
        height: logoHeight,
      });
    } else {
      page.drawText(label, { x: 42, y: height - 44, size: labelSize, font, color: accent });
    }
  }
  return document.save({ useObjectStreams: false });
}
