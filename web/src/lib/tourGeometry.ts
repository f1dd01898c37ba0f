// Where the tour draws its highlight and its card, from the highlighted entry's box and the
// window's size. Lengths in CSS pixels.
export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface CardPlacement {
  // Null: centred in the window.
  left: number | null;
  top: number | null;
  width: number;
}

const REM = 16;

// The entry's box grown by 5 px left and right and 4 px at the top and bottom.
export const highlightBox = (entry: Box): Box => ({
  left: entry.left - 5,
  top: entry.top - 4,
  width: entry.width + 10,
  height: entry.height + 8,
});

export function cardPlacement(
  highlight: Box | null,
  windowWidth: number,
  windowHeight: number,
): CardPlacement {
  if (highlight === null)
    return { left: null, top: null, width: Math.min(30 * REM, windowWidth - 2 * REM) };
  return {
    left: Math.max(236, highlight.left + highlight.width + 18),
    top: Math.min(Math.max(20, highlight.top), windowHeight - 300),
    width: Math.min(24 * REM, windowWidth - 2 * REM),
  };
}
