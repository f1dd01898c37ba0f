// The ticker options as the operator picks them: the settings page's defaults and an output's own
// message settings offer the same ones.
import type { MessageSize, TickerPosition, TickerSpeed } from "../stores/appSettings";

interface TickerChoice<T> {
  value: T;
  label: string;
}

export const tickerSpeedChoices: readonly TickerChoice<TickerSpeed>[] = [
  { value: "slow", label: "Slow" },
  { value: "normal", label: "Normal" },
  { value: "fast", label: "Fast" },
];

export const messageSizeChoices: readonly TickerChoice<MessageSize>[] = [
  { value: "small", label: "Small" },
  { value: "medium", label: "Medium" },
  { value: "large", label: "Large" },
];

export const tickerPositionChoices: readonly TickerChoice<TickerPosition>[] = [
  { value: "top", label: "Top" },
  { value: "bottom", label: "Bottom" },
];
