// Small summaries for benchmark figures.
export function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const rank = Math.min(
    sorted.length - 1,
    Math.max(0, Math.ceil(fraction * sorted.length) - 1),
  );
  return sorted[rank];
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]
    : (sorted[middle - 1] + sorted[middle]) / 2;
};

export const fixed = (value, digits = 1) =>
  Number.isFinite(value) ? value.toFixed(digits) : "n/a";

// The note beside a figure: its aim as the benchmark's request set it, or that none was set.
export const aimNote = (aim) => (aim ? `(aim: ${aim})` : "(no aim set)");

// A figure against the same run's reference figure: "0.62 × Chromium".
export const ratioNote = (ours, reference, name) =>
  `${fixed(ours / reference, 2)} × ${name}`;
