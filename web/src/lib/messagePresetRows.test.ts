import { expect, it } from "vitest";
import { presetMoves } from "./messagePresetRows";

it.each([
  [0, 4, { up: null, down: 1 }],
  [2, 4, { up: 1, down: 3 }],
  [3, 4, { up: 2, down: null }],
  [0, 1, { up: null, down: null }],
])("preset %i of %i moves to %j", (index, count, moves) => {
  expect(presetMoves(index, count)).toEqual(moves);
});
