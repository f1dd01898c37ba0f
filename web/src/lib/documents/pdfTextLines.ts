// Lines of one PDF page from pdf.js text items, joined by where the items sit. pdf.js often
// splits a word into runs ("Ans" + "wer") and draws CJK text glyph by glyph, so a space goes in
// only where the page shows a gap.
export interface PdfTextPiece {
  str: string;
  // [a, b, c, d, x, y]: the item's text matrix in page space.
  transform: readonly number[];
  width: number;
  hasEOL: boolean;
}

// A gap wider than this share of the font size reads as a space.
const SPACE_GAP = 0.1;

const fontSize = (piece: PdfTextPiece) =>
  Math.hypot(piece.transform[2] ?? 0, piece.transform[3] ?? 0) || 1;
const startX = (piece: PdfTextPiece) => piece.transform[4] ?? 0;

export function pdfTextLines(pieces: readonly PdfTextPiece[]): string[] {
  const lines: string[] = [];
  let line = "";
  let previous: PdfTextPiece | undefined;
  for (const piece of pieces) {
    if (piece.str !== "") {
      if (previous !== undefined && line !== "" && needsSpace(previous, piece, line)) line += " ";
      line += piece.str;
      previous = piece;
    }
    if (piece.hasEOL) {
      lines.push(line.trim());
      line = "";
      previous = undefined;
    }
  }
  if (line !== "") lines.push(line.trim());
  return lines;
}

function needsSpace(previous: PdfTextPiece, next: PdfTextPiece, line: string): boolean {
  if (/\s$/.test(line) || /^\s/.test(next.str)) return false;
  const gap = startX(next) - (startX(previous) + previous.width);
  return gap > SPACE_GAP * fontSize(next);
}
