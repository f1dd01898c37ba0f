import { act, renderHook, waitFor } from "@testing-library/react";
import { beforeEach, expect, it, vi } from "vitest";
import { ensureSettingsStarted, settingsStore } from "../../stores/settingsStore";
import { stubDesktopHost } from "../../test/desktopHost";
import { useProPresenterMacros } from "./useProPresenterMacros";

const invoke = vi.fn<(command: string, args?: object) => Promise<unknown>>();

beforeEach(() => {
  localStorage.clear();
  ensureSettingsStarted();
  settingsStore.update({ proPresenterEnabled: false, proPresenterPort: 50001 });
  invoke.mockReset();
  stubDesktopHost(invoke);
});

it("lists only while switched on, again when the address changes, and none on failure", async () => {
  invoke.mockResolvedValue({ status: 200, body: [{ id: "a", name: "A" }] });
  const { result } = renderHook(() => useProPresenterMacros());
  expect(result.current).toEqual([]);
  expect(invoke).not.toHaveBeenCalled();

  act(() => settingsStore.update({ proPresenterEnabled: true }));
  await waitFor(() => expect(result.current).toEqual([{ id: "a", name: "A" }]));

  invoke.mockRejectedValue("Koravent could not reach ProPresenter.");
  act(() => settingsStore.update({ proPresenterPort: 1025 }));
  await waitFor(() => expect(invoke).toHaveBeenCalledTimes(2));
  await waitFor(() => expect(result.current).toEqual([]));
  expect(invoke.mock.calls[1]?.[1]).toMatchObject({ port: 1025, path: "/v1/macros" });

  invoke.mockResolvedValue({ status: 200, body: [{ id: "a", name: "A" }] });
  act(() => settingsStore.update({ proPresenterHost: "10.0.0.2" }));
  await waitFor(() => expect(result.current).toHaveLength(1));
  act(() => settingsStore.update({ proPresenterEnabled: false }));
  expect(result.current).toEqual([]);
  expect(invoke).toHaveBeenCalledTimes(3);
});
