// The report documents' colours as RGB fractions.
export type Rgb = readonly [number, number, number];

export const colours = {
  primary: [0.02, 0.48, 0.22],
  dark: [0.02, 0.31, 0.16],
  pale: [0.92, 0.97, 0.94],
  ink: [0.07, 0.1, 0.08],
  muted: [0.36, 0.41, 0.38],
  rule: [0.84, 0.88, 0.85],
  red: [0.72, 0.12, 0.12],
  amber: [0.72, 0.4, 0.04],
  white: [1, 1, 1],
  card: [0.98, 0.99, 0.98],
  zebra: [0.97, 0.98, 0.97],
  planBar: [0.8, 0.86, 0.82],
  warningBox: [0.99, 0.94, 0.84],
} as const satisfies Record<string, Rgb>;

const slices: readonly Rgb[] = [
  [0.02, 0.48, 0.22],
  [0.1, 0.35, 0.58],
  [0.86, 0.48, 0.08],
  [0.52, 0.24, 0.66],
  [0.76, 0.16, 0.22],
  [0.12, 0.58, 0.56],
  [0.45, 0.48, 0.18],
  [0.34, 0.38, 0.36],
];

/** The chart colour of the k-th activity, repeating after the eighth. */
export const sliceColour = (k: number): Rgb => slices[k % slices.length] ?? colours.primary;
