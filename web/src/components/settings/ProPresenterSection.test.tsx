import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { ensureSettingsStarted, getSettings, settingsStore } from "../../stores/settingsStore";
import { stubDesktopHost } from "../../test/desktopHost";
import { ProPresenterSection } from "./ProPresenterSection";

const invoke = vi.fn<(command: string, args?: object) => Promise<unknown>>();
const MACROS = [
  { id: { uuid: "M1", name: "Walk in", index: 0 } },
  { id: { uuid: "M2", name: "Close", index: 1 } },
];

beforeEach(() => {
  localStorage.clear();
  ensureSettingsStarted();
  settingsStore.update({
    proPresenterEnabled: true,
    proPresenterHost: "127.0.0.1",
    proPresenterPort: 50001,
    proPresenterLaunchMacroId: "OLD",
    proPresenterEndMacroId: "",
  });
  invoke.mockReset();
  stubDesktopHost(invoke);
});

afterEach(cleanup);

const picker = (name: string) => screen.getByRole("combobox", { name }) as HTMLSelectElement;
const optionTexts = (select: HTMLSelectElement) => [...select.options].map((o) => o.textContent);

it("connects, offers the macros, tests the launch macro and starts over when the address changes", async () => {
  render(<ProPresenterSection />);
  expect(picker("When programme launches").disabled).toBe(true);
  expect(screen.getByText("Connect to ProPresenter before choosing macros.")).toBeTruthy();
  expect(optionTexts(picker("When programme launches"))).toEqual([
    "No macro",
    "Saved macro — reconnect to verify",
  ]);

  invoke.mockResolvedValue({ status: 200, body: MACROS });
  fireEvent.click(screen.getByRole("button", { name: "Test connection" }));
  await screen.findByText("Connected. Found 2 macros.");
  expect(picker("When programme ends").disabled).toBe(false);
  expect(optionTexts(picker("When programme ends"))).toEqual(["No macro", "Walk in", "Close"]);

  fireEvent.change(picker("When programme launches"), { target: { value: "M1" } });
  expect(getSettings().proPresenterLaunchMacroId).toBe("M1");
  invoke.mockRejectedValue("Koravent could not reach ProPresenter.");
  fireEvent.click(screen.getByRole("button", { name: "Test launch macro" }));
  await screen.findByText("The macro could not be triggered.");
  expect(screen.queryByText("Connected. Found 2 macros.")).toBeNull();

  fireEvent.change(screen.getByRole("textbox", { name: "ProPresenter computer" }), {
    target: { value: "10.0.0.2" },
  });
  expect(getSettings().proPresenterHost).toBe("10.0.0.2");
  expect(screen.queryByText("The macro could not be triggered.")).toBeNull();
  expect(picker("When programme launches").disabled).toBe(true);
  expect(screen.queryByRole("button", { name: "Test launch macro" })).toBeNull();
});

it("shows its own sentence for any native refusal, and keeps the port field's default", async () => {
  render(<ProPresenterSection />);
  fireEvent.change(screen.getByRole("spinbutton", { name: "API port" }), {
    target: { value: "" },
  });
  expect(getSettings().proPresenterPort).toBe(50001);
  invoke.mockRejectedValue("Enter a valid ProPresenter computer address.");
  fireEvent.click(screen.getByRole("button", { name: "Test connection" }));
  await screen.findByText("Koravent could not reach ProPresenter on this network.");
  act(() => settingsStore.update({ proPresenterEnabled: false }));
  expect(screen.queryByRole("button", { name: "Test connection" })).toBeNull();
});

it("lets the address field be emptied and retyped, and tests the address the fields show", async () => {
  render(<ProPresenterSection />);
  const hostField = screen.getByRole("textbox", { name: "ProPresenter computer" });
  fireEvent.change(hostField, { target: { value: "" } });
  expect((hostField as HTMLInputElement).value).toBe("");
  expect(getSettings().proPresenterHost).toBe("");
  fireEvent.click(screen.getByRole("button", { name: "Test connection" }));
  await screen.findByText("Enter the ProPresenter computer address.");

  for (const typed of ["l", "lo", "localhost"])
    fireEvent.change(hostField, { target: { value: typed } });
  expect(getSettings().proPresenterHost).toBe("localhost");
  expect((hostField as HTMLInputElement).value).toBe("localhost");

  const portField = screen.getByRole("spinbutton", { name: "API port" }) as HTMLInputElement;
  fireEvent.change(portField, { target: { value: "99999" } });
  expect(portField.value).toBe("99999");
  fireEvent.click(screen.getByRole("button", { name: "Test connection" }));
  await screen.findByText("Enter a valid ProPresenter API port.");
  expect(invoke).not.toHaveBeenCalled();

  invoke.mockResolvedValue({ status: 200, body: [] });
  fireEvent.change(portField, { target: { value: "1025" } });
  fireEvent.click(screen.getByRole("button", { name: "Test connection" }));
  await screen.findByText("Connected. No macros have been created in ProPresenter yet.");
  expect(invoke).toHaveBeenCalledWith("propresenter_request", {
    host: "localhost",
    port: 1025,
    path: "/v1/macros",
  });
});
