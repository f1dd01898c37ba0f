// Where each message preset may move: the index of its neighbour, or null at either end of the
// list (the button is then disabled).
export interface PresetMoves {
  up: number | null;
  down: number | null;
}

export function presetMoves(index: number, count: number): PresetMoves {
  return {
    up: index > 0 ? index - 1 : null,
    down: index < count - 1 ? index + 1 : null,
  };
}
