// Drawing on a page under construction: each call appends content-stream operator lines.
import { colours, type Rgb } from "./colours";
import { pdfNumber } from "./pdfNumber";
import { pdfSafeText } from "./pdfText";

export type PageLines = string[];
export type Font = "F1" | "F2" | "F3";

export const numbers = (...values: readonly number[]): string => values.map(pdfNumber).join(" ");

// Bezier control distance that makes four cubic curves a circle.
const CIRCLE_KAPPA = 0.5522847498;

export interface TextStyle {
  size?: number;
  font?: Font;
  colour?: Rgb;
}

export function text(
  page: PageLines,
  value: string,
  x: number,
  y: number,
  { size = 10, font = "F1", colour = colours.ink }: TextStyle = {},
): void {
  page.push(
    `${numbers(...colour)} rg`,
    `BT /${font} ${pdfNumber(size)} Tf ${numbers(x, y)} Td (${pdfSafeText(value)}) Tj ET`,
  );
}

export function box(
  page: PageLines,
  x: number,
  y: number,
  width: number,
  height: number,
  fill: Rgb,
  border?: Rgb,
): void {
  page.push(`${numbers(...fill)} rg`);
  if (border === undefined) {
    page.push(`${numbers(x, y, width, height)} re f`);
  } else {
    page.push(`${numbers(...border)} RG 0.7 w`, `${numbers(x, y, width, height)} re B`);
  }
}

export function line(
  page: PageLines,
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  colour: Rgb = colours.rule,
  width = 0.7,
): void {
  page.push(
    `${numbers(...colour)} RG ${pdfNumber(width)} w`,
    `${numbers(x1, y1)} m ${numbers(x2, y2)} l S`,
  );
}

export function disc(page: PageLines, cx: number, cy: number, r: number, colour: Rgb): void {
  const k = r * CIRCLE_KAPPA;
  page.push(
    `${numbers(...colour)} rg`,
    `${numbers(cx + r, cy)} m`,
    `${numbers(cx + r, cy + k, cx + k, cy + r, cx, cy + r)} c`,
    `${numbers(cx - k, cy + r, cx - r, cy + k, cx - r, cy)} c`,
    `${numbers(cx - r, cy - k, cx - k, cy - r, cx, cy - r)} c`,
    `${numbers(cx + k, cy - r, cx + r, cy - k, cx + r, cy)} c`,
    "h f",
  );
}

/** The words of the trimmed text laid greedily on lines of at most `limit` characters. */
export function wrapWords(value: string, limit: number): string[] {
  const words = value
    .trim()
    .split(/\s+/)
    .filter((word) => word !== "");
  const lines: string[] = [];
  for (const word of words) {
    const last = lines.length - 1;
    const current = lines[last];
    if (current !== undefined && current.length + 1 + word.length <= limit) {
      lines[last] = `${current} ${word}`;
    } else {
      lines.push(word);
    }
  }
  return lines;
}

export interface WrapStyle extends TextStyle {
  leading?: number;
}

/** Draws the text wrapped to `width` and gives the next free baseline below it. */
export function wrappedText(
  page: PageLines,
  value: string,
  x: number,
  y: number,
  width: number,
  { size = 10, font = "F1", colour = colours.ink, leading = size + 4 }: WrapStyle = {},
): number {
  const limit = Math.max(12, Math.floor(width / (size * 0.52)));
  const lines = wrapWords(value, limit);
  lines.forEach((words, i) => text(page, words, x, y - i * leading, { size, font, colour }));
  return y - lines.length * leading;
}
