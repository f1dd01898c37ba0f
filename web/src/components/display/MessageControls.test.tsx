import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { defaultOutputSettings } from "../../stores/outputsStore";
import { MessageControls } from "./MessageControls";

afterEach(cleanup);

// The look as shown: ticker fields that came from the application settings, not the defaults.
const shown = {
  ...defaultOutputSettings,
  tickerPosition: "top",
  tickerSpeed: "fast",
  messageSize: "large",
} as const;

describe("message controls", () => {
  it.each([
    [
      "Ticker position",
      "Bottom",
      { tickerPosition: "bottom", tickerSpeed: "fast", messageSize: "large" },
    ],
    ["Ticker speed", "Slow", { tickerPosition: "top", tickerSpeed: "slow", messageSize: "large" }],
    ["Message size", "Small", { tickerPosition: "top", tickerSpeed: "fast", messageSize: "small" }],
  ])("%s %s sends all three shown ticker values", (group, choice, sent) => {
    const change = vi.fn();
    render(<MessageControls look={shown} change={change} />);
    fireEvent.click(within(screen.getByRole("group", { name: group })).getByText(choice));
    expect(change).toHaveBeenCalledTimes(1);
    expect(change).toHaveBeenCalledWith(sent);
  });
});
