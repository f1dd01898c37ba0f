// What each look value means on screen. Sizes are in container units of the canvas, so a
// preview and a fullscreen window look alike.
import type { ClockSize, FontChoice, MessageSize, TickerSpeed, TimerSize } from "./outputsModel";

export const fontStacks: Record<FontChoice, string> = {
  mono: "ui-monospace, SFMono-Regular, 'JetBrains Mono', Menlo, monospace",
  sans: "ui-sans-serif, system-ui, 'Segoe UI', sans-serif",
  condensed: "'Arial Narrow', 'Roboto Condensed', ui-sans-serif, sans-serif",
  serif: "ui-serif, Georgia, 'Times New Roman', serif",
};

// Digits are min(width cqw, height cqh), each times the fine scale.
export const timerSizeUnits: Record<TimerSize, { width: number; height: number }> = {
  small: { width: 12, height: 18 },
  medium: { width: 18, height: 26 },
  large: { width: 24, height: 34 },
  xlarge: { width: 32, height: 46 },
};

export const tickerPassSeconds: Record<TickerSpeed, number> = {
  slow: 24,
  normal: 16,
  fast: 9,
};

// Ticker text height in cqh.
export const messageTextHeight: Record<MessageSize, number> = {
  small: 3.5,
  medium: 5,
  large: 7,
};

// Heights in cqh, horizontal padding in cqw, vertical padding in cqh.
export const clockSizeUnits: Record<
  ClockSize,
  { date: number; time: number; paddingX: number; paddingY: number }
> = {
  small: { date: 2.4, time: 4, paddingX: 2.2, paddingY: 1.1 },
  medium: { date: 3.2, time: 6, paddingX: 2.8, paddingY: 1.4 },
  large: { date: 4, time: 8, paddingX: 3.4, paddingY: 1.8 },
};
