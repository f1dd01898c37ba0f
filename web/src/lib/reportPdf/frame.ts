// What every page shares: the frame at the top, the metric cards and the footer.
import { colours, type Rgb } from "./colours";
import { box, line, text, type PageLines } from "./primitives";

export const PAGE_WIDTH = 595;
export const PAGE_HEIGHT = 842;
export const MARGIN = 42;
export const CONTENT_WIDTH = 511;
export const CONTENT_RIGHT = MARGIN + CONTENT_WIDTH;

/** A new page: white ground, top band, wordmark, the title at the right and a rule. */
export function framedPage(title: string): PageLines {
  const page: PageLines = [];
  box(page, 0, 0, PAGE_WIDTH, PAGE_HEIGHT, colours.white);
  box(page, 0, 832, PAGE_WIDTH, 10, colours.primary);
  text(page, "KORAVENT", MARGIN, 799, { size: 15, font: "F2", colour: colours.dark });
  text(page, title.toUpperCase(), CONTENT_RIGHT - title.length * 5.5, 801, {
    size: 8,
    font: "F2",
    colour: colours.muted,
  });
  line(page, MARGIN, 786, CONTENT_RIGHT, 786);
  return page;
}

export interface MetricCard {
  label: string;
  value: string;
  detail: string;
  accent?: Rgb;
}

export function metricCard(
  page: PageLines,
  x: number,
  y: number,
  width: number,
  { label, value, detail, accent = colours.primary }: MetricCard,
): void {
  box(page, x, y, width, 82, colours.card, colours.rule);
  box(page, x, y + 78, width, 4, accent);
  text(page, label.toUpperCase(), x + 12, y + 59, { size: 7.5, font: "F2", colour: colours.muted });
  text(page, value, x + 12, y + 32, { size: 17, font: "F2" });
  text(page, detail, x + 12, y + 13, { size: 7.5, colour: colours.muted });
}

/** Cards side by side from the left margin, `gap` points apart. */
export function metricCardRow(
  page: PageLines,
  y: number,
  width: number,
  gap: number,
  cards: readonly MetricCard[],
): void {
  cards.forEach((card, i) => metricCard(page, MARGIN + i * (width + gap), y, width, card));
}

/** The footer of every page, once the page count is known. */
export function addFooters(pages: readonly PageLines[]): void {
  pages.forEach((page, i) => {
    line(page, MARGIN, 42, CONTENT_RIGHT, 42);
    text(page, "Confidential event performance report", MARGIN, 25, {
      size: 7,
      colour: colours.muted,
    });
    text(page, `Page ${i + 1} of ${pages.length}`, 505, 25, { size: 7, colour: colours.muted });
  });
}

/** A dark table header band with its white column headings. */
export function tableHeader(
  page: PageLines,
  y: number,
  height: number,
  headingY: number,
  headings: readonly (readonly [string, number])[],
): void {
  box(page, MARGIN, y, CONTENT_WIDTH, height, colours.dark);
  for (const [heading, x] of headings) {
    text(page, heading, x, headingY, { size: 7.5, font: "F2", colour: colours.white });
  }
}
