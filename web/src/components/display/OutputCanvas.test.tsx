import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  freshDefaultSettings,
  getOutputsState,
  outputStore,
  STAGE_DISPLAY_ID,
} from "../../stores/outputsStore";
import { OutputCanvas } from "./OutputCanvas";
import { OutputSettingsDialog } from "./OutputSettingsDialog";

const stage = () => getOutputsState().outputs.find((output) => output.id === STAGE_DISPLAY_ID)!;

beforeEach(() => {
  act(() => {
    outputStore.applyPreset(STAGE_DISPLAY_ID, "standard");
    outputStore.setBlackout(STAGE_DISPLAY_ID, false);
    outputStore.setEnabled(STAGE_DISPLAY_ID, true);
    outputStore.clearIdentify(STAGE_DISPLAY_ID);
  });
});
afterEach(cleanup);

const canvas = () => screen.getByTestId("output-canvas");

describe("OutputCanvas", () => {
  it("shows KORAVENT for an empty brand label", () => {
    act(() => outputStore.updateSettings(STAGE_DISPLAY_ID, { showBrandLabel: true, brandLabel: "" }));
    render(<OutputCanvas variant="preview" />);
    expect(within(screen.getByTestId("stage-header")).getByText("KORAVENT")).toBeTruthy();
  });

  it("with the ticker on top reverses the column and puts the clock under the digits", () => {
    act(() =>
      outputStore.updateSettings(STAGE_DISPLAY_ID, { tickerPosition: "top", showCurrentTime: true }),
    );
    render(<OutputCanvas variant="preview" />);
    const column = canvas().firstElementChild as HTMLElement;
    expect(column.style.flexDirection).toBe("column-reverse");
    const digits = screen.getByTestId("stage-digits");
    expect(digits.nextElementSibling).toBe(screen.getByTestId("stage-clock"));
  });

  it.each([
    ["blacked out", () => outputStore.setBlackout(STAGE_DISPLAY_ID, true)],
    ["switched off", () => outputStore.setEnabled(STAGE_DISPLAY_ID, false)],
  ])("is plain black when %s, even while identifying", (_, darken) => {
    act(() => {
      outputStore.identify(STAGE_DISPLAY_ID);
      darken();
    });
    render(<OutputCanvas variant="fullscreen" />);
    expect(canvas().dataset.face).toBe("black");
    expect(canvas().style.backgroundColor).toBe("#000000");
    expect(canvas().textContent).toBe("");
  });

  it("shows the identify card with the output's name and place", () => {
    act(() => outputStore.identify(STAGE_DISPLAY_ID));
    render(<OutputCanvas variant="preview" />);
    const card = screen.getByTestId("stage-identify");
    expect(card.textContent).toBe("STAGE DISPLAY1");
  });
});

describe("OutputSettingsDialog", () => {
  it("resetting an audience output to defaults leaves the preset showing Custom", () => {
    act(() => outputStore.applyPreset(STAGE_DISPLAY_ID, "audience"));
    render(<OutputSettingsDialog output={stage()} onClose={() => undefined} />);
    expect(screen.getByRole("dialog", { name: "Stage Display — Output Settings" })).toBeTruthy();
    const presets = screen.getByRole("group", { name: "Display preset" });
    expect(within(presets).queryByRole("button", { name: "Custom" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Reset to defaults" }));
    expect(stage().preset).toBe("custom");
    expect(stage().settings).toEqual(freshDefaultSettings());
    expect(stage().overrides).toEqual({ colours: true, ticker: true });
    expect(within(presets).getByRole("button", { name: "Custom" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("writes each control to the output", () => {
    render(<OutputSettingsDialog output={stage()} onClose={() => undefined} />);
    fireEvent.click(screen.getByRole("button", { name: "Light" }));
    fireEvent.click(screen.getByRole("button", { name: "Bottom right" }));
    fireEvent.change(screen.getByRole("slider", { name: "Fine size adjustment" }), {
      target: { value: "135" },
    });
    fireEvent.click(screen.getByRole("switch", { name: "Show brand or event name" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Brand or event name" }), {
      target: { value: "Grace Church" },
    });
    expect(stage().settings).toMatchObject({
      appearance: "light",
      background: "#f7faf8",
      foreground: "#17211a",
      timerPosition: "bottom-right",
      timerScale: 1.35,
      showBrandLabel: true,
      brandLabel: "Grace Church",
    });
    expect(screen.getByText("135%")).toBeTruthy();
    expect(screen.getByText("Bottom right")).toBeTruthy();
  });

  it("shows a refused logo's message under its chooser and changes nothing", async () => {
    render(<OutputSettingsDialog output={stage()} onClose={() => undefined} />);
    const chooser = screen.getByLabelText("Upload logo");
    const gif = new File([new Uint8Array(4)], "logo.gif", { type: "image/gif" });
    fireEvent.change(chooser, { target: { files: [gif] } });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Use a PNG, JPEG or WebP image."));
    expect(stage().settings.brandLogo).toBeNull();
  });
});
