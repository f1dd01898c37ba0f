// Test support: what a store hears when another window writes its key.
export function writtenByAnotherWindow(key: string, value: unknown) {
  const text = JSON.stringify(value);
  localStorage.setItem(key, text);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: text }));
}
