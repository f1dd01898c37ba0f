// Edits a page holds but has not saved. The page registers how to tell while it is open, so
// leaving it inside the program and quitting the program can ask before the edits are lost.

const checks = new Set<() => boolean>();

// Registers a check; gives the function that removes it.
export function guardUnsavedChanges(hasChanges: () => boolean): () => void {
  checks.add(hasChanges);
  return () => void checks.delete(hasChanges);
}

export function hasUnsavedChanges(): boolean {
  return [...checks].some((hasChanges) => hasChanges());
}
