// Test support: local storage that refuses writes (quota reached, storage disabled).
import { onTestFinished, vi } from "vitest";

// Fails writes of the given keys (every key when none are given) until the test ends. The spy
// sits on the storage object itself, which restoreMocks does not undo, so it is undone here.
export function refuseStorageWrites(...keys: string[]) {
  const write = localStorage.setItem.bind(localStorage);
  const spy = vi.spyOn(localStorage, "setItem").mockImplementation((key, value) => {
    if (keys.length === 0 || keys.includes(key))
      throw new DOMException("full", "QuotaExceededError");
    write(key, value);
  });
  onTestFinished(() => spy.mockRestore());
  return spy;
}
