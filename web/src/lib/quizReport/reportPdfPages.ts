// Writes flowing text onto A4 pages: every page carries the brand line, text blocks wrap to
// the page width and move whole to a new page rather than run into the bottom margin.
import type { PDFDocument, PDFFont, PDFPage, RGB } from "pdf-lib";
import { quizPdfText } from "./quizPdfText";

const PAGE_WIDTH = 595;
const PAGE_HEIGHT = 842;
const MARGIN_X = 42;
const BOTTOM_MARGIN = 42;
const TEXT_WIDTH = 505;
const BRAND_Y = 812;
const FIRST_LINE_TOP = 790;
const LINE_GAP = 4;

export interface TextStyle {
  size?: number;
  bold?: boolean;
  color?: RGB;
  indent?: number;
}

export interface ReportFonts {
  regular: PDFFont;
  bold: PDFFont;
}

export interface ReportColours {
  text: RGB;
  accent: RGB;
}

// Greedy packing of words by measured width; a word wider than the line stays whole.
function wrapText(text: string, font: PDFFont, size: number, width: number): string[] {
  const lines: string[] = [];
  let line = "";
  for (const word of text.split(/\s+/).filter(Boolean)) {
    const candidate = line === "" ? word : `${line} ${word}`;
    if (line !== "" && font.widthOfTextAtSize(candidate, size) > width) {
      lines.push(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (line !== "") lines.push(line);
  return lines;
}

export class ReportPages {
  private page!: PDFPage;
  // The top of the next line; a line's baseline sits its font size below it.
  private top = FIRST_LINE_TOP;

  constructor(
    private readonly document: PDFDocument,
    private readonly fonts: ReportFonts,
    private readonly colours: ReportColours,
  ) {
    this.newPage();
  }

  newPage(): void {
    this.page = this.document.addPage([PAGE_WIDTH, PAGE_HEIGHT]);
    this.page.drawText("KORAVENT", {
      x: MARGIN_X,
      y: BRAND_Y,
      size: 9,
      font: this.fonts.bold,
      color: this.colours.accent,
    });
    this.top = FIRST_LINE_TOP;
  }

  space(points: number): void {
    this.top -= points;
  }

  // Starts a new page unless `points` more fit above the bottom margin.
  keepRoom(points: number): void {
    if (this.top - points < BOTTOM_MARGIN) this.newPage();
  }

  text(text: string, style: TextStyle = {}): void {
    const size = style.size ?? 10;
    const indent = style.indent ?? 0;
    const font = style.bold ? this.fonts.bold : this.fonts.regular;
    const lines = wrapText(quizPdfText(text), font, size, TEXT_WIDTH - indent);
    const step = size + LINE_GAP;
    const lastBaseline = (count: number) => this.top - (count - 1) * step - size;
    if (lines.length > 0 && lastBaseline(lines.length) < BOTTOM_MARGIN) this.newPage();
    for (const line of lines) {
      // Only a block taller than a whole page gets here with no room left.
      if (lastBaseline(1) < BOTTOM_MARGIN) this.newPage();
      this.page.drawText(line, {
        x: MARGIN_X + indent,
        y: this.top - size,
        size,
        font,
        color: style.color ?? this.colours.text,
      });
      this.top -= step;
    }
  }
}
