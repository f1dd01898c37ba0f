import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ensureSettingsStarted, getSettings, settingsStore } from "../../stores/settingsStore";
import { MessagesSection } from "./MessagesSection";

const DEFAULTS = ["WRAP UP", "5 MINUTES", "2 MINUTES", "PLEASE FINISH"];

beforeEach(() => {
  localStorage.clear();
  ensureSettingsStarted();
  settingsStore.resetAll();
  render(<MessagesSection />);
});
afterEach(cleanup);

const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });
const presets = () => getSettings().messagePresets;

describe("adding a preset", () => {
  it.each([
    ["  wrap up ", "Enter", "That preset already exists."],
    ["x".repeat(41), "button", "Keep messages short — 40 characters maximum."],
    ["   ", "button", "Message cannot be blank."],
  ])("%j by %s is refused: %s", (text, by, message) => {
    const field = screen.getByRole("textbox", { name: "New preset message" });
    fireEvent.change(field, { target: { value: text } });
    if (by === "Enter") fireEvent.keyDown(field, { key: "Enter" });
    else fireEvent.click(button("Add preset"));
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(presets()).toEqual(DEFAULTS);
  });

  it("appends the trimmed text, empties the field and clears the last message", () => {
    const field = screen.getByRole<HTMLInputElement>("textbox", { name: "New preset message" });
    fireEvent.change(field, { target: { value: "WRAP UP" } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.change(field, { target: { value: " Doors open " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(presets()).toEqual([...DEFAULTS, "Doors open"]);
    expect(field.value).toBe("");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(button("Move Doors open down").disabled).toBe(true);
    expect(button("Move WRAP UP up").disabled).toBe(true);
  });
});

describe("editing a preset", () => {
  const editField = () => screen.getByRole<HTMLInputElement>("textbox", { name: "Preset message" });

  it("saves entry 0 as its own text in another case, with Enter", () => {
    fireEvent.click(
      within(screen.getAllByRole("listitem")[0]!).getByRole("button", { name: "Edit" }),
    );
    expect(document.activeElement).toBe(editField());
    fireEvent.change(editField(), { target: { value: "Wrap Up" } });
    fireEvent.keyDown(editField(), { key: "Enter" });
    expect(presets()[0]).toBe("Wrap Up");
    expect(screen.queryByRole("textbox", { name: "Preset message" })).toBeNull();
  });

  it("refuses another entry's text under the row, edits one at a time and cancels on Escape", () => {
    const edit = (row: number) =>
      fireEvent.click(
        within(screen.getAllByRole("listitem")[row]!).getByRole("button", { name: "Edit" }),
      );
    edit(1);
    fireEvent.change(editField(), { target: { value: "please finish" } });
    fireEvent.click(button("Save preset"));
    expect(screen.getByRole("alert").textContent).toBe("That preset already exists.");
    edit(3);
    expect(screen.getAllByRole("textbox", { name: "Preset message" })).toHaveLength(1);
    expect(editField().value).toBe("PLEASE FINISH");
    fireEvent.change(editField(), { target: { value: "FINISH NOW" } });
    fireEvent.keyDown(editField(), { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Preset message" })).toBeNull();
    expect(presets()).toEqual(DEFAULTS);
  });
});

it("moves with the neighbour, deletes without asking, and says when none are left", () => {
  expect(button("Move WRAP UP up").disabled).toBe(true);
  expect(button("Move PLEASE FINISH down").disabled).toBe(true);
  fireEvent.click(button("Move 5 MINUTES up"));
  expect(presets()).toEqual(["5 MINUTES", "WRAP UP", "2 MINUTES", "PLEASE FINISH"]);
  fireEvent.click(button("Move 5 MINUTES down"));
  expect(presets()).toEqual(DEFAULTS);
  for (const preset of DEFAULTS) fireEvent.click(button(`Delete ${preset}`));
  expect(presets()).toEqual([]);
  expect(screen.getByText("No presets. Add one below.")).toBeTruthy();
  act(() => settingsStore.addMessagePreset("Amen"));
  expect(screen.queryByText("No presets. Add one below.")).toBeNull();
});
