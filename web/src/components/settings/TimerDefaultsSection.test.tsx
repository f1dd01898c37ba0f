import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  defaultColours,
  ensureSettingsStarted,
  getSettings,
  getSettingsState,
  settingsStore,
} from "../../stores/settingsStore";
import { TimerDefaultsSection } from "./TimerDefaultsSection";

beforeEach(() => {
  localStorage.clear();
  ensureSettingsStarted();
  settingsStore.resetAll();
});
afterEach(cleanup);

const field = (name: string) => screen.getByRole<HTMLInputElement>("textbox", { name });

// Types into a field and leaves it the way the operator does: by Enter or by moving on.
function enter(name: string, text: string, leave: "Enter" | "blur") {
  const input = field(name);
  act(() => input.focus());
  fireEvent.change(input, { target: { value: text } });
  if (leave === "Enter") fireEvent.keyDown(input, { key: "Enter" });
  else act(() => input.blur());
}

describe("Default quick timer", () => {
  it.each([
    ["0", "blur", 1200, "20:00"],
    ["abc", "Enter", 1200, "20:00"],
    ["", "blur", 1200, "20:00"],
    ["0:30", "blur", 60, "01:00"],
    ["25", "Enter", 1500, "25:00"],
  ] as const)("%j then %s stores %i and shows %s", (text, leave, stored, shown) => {
    render(<TimerDefaultsSection />);
    enter("Default quick timer duration", text, leave);
    expect(getSettings().defaultQuickTimerSeconds).toBe(stored);
    expect(field("Default quick timer duration").value).toBe(shown);
  });
});

describe("custom warning defaults", () => {
  it("shows only in custom mode, checks both fields and writes both in one change", () => {
    render(<TimerDefaultsSection />);
    expect(screen.queryByRole("group", { name: "Custom warning defaults" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Custom" }));
    expect(getSettings().warningMode).toBe("custom");
    expect(field("Amber starts at").value).toBe("05:00");
    expect(field("Blinking amber starts at").value).toBe("03:00");

    const revision = getSettingsState().revision;
    fireEvent.change(field("Amber starts at"), { target: { value: "1:00" } });
    fireEvent.change(field("Blinking amber starts at"), { target: { value: "2:00" } });
    fireEvent.blur(field("Blinking amber starts at"));
    expect(screen.getByRole("alert").textContent).toBe(
      "Blinking amber must start after amber — use a smaller time than the amber threshold.",
    );
    expect(getSettingsState().revision).toBe(revision);

    fireEvent.change(field("Amber starts at"), { target: { value: "8" } });
    fireEvent.keyDown(field("Amber starts at"), { key: "Enter" });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(getSettingsState().revision).toBe(revision + 1);
    expect(getSettings()).toMatchObject({ customAmberAt: 480, customBlinkAt: 120 });
    expect(field("Amber starts at").value).toBe("08:00");

    // Another window's change is shown at once.
    act(() => settingsStore.update({ customAmberAt: 600, customBlinkAt: 90 }));
    expect(field("Amber starts at").value).toBe("10:00");
    expect(field("Blinking amber starts at").value).toBe("01:30");
  });
});

it("each colour field writes the whole colours with its own key changed, and restore undoes them", () => {
  render(<TimerDefaultsSection />);
  fireEvent.change(screen.getByLabelText("Warning / Amber"), { target: { value: "#ABCDEF" } });
  expect(getSettings().colours).toEqual({ ...defaultColours, amber: "#abcdef" });
  fireEvent.change(screen.getByLabelText("Overtime / Red"), { target: { value: "#102030" } });
  expect(getSettings().colours).toEqual({ ...defaultColours, amber: "#abcdef", red: "#102030" });
  fireEvent.click(screen.getByRole("button", { name: "Restore default colours" }));
  expect(getSettings().colours).toEqual(defaultColours);
});
