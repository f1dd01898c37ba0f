// The ProPresenter macros the item selects offer. Listing them needs the ProPresenter bridge,
// which this version does not have yet, so the list is empty and only a saved choice shows.
import type { ProPresenterMacro } from "./MacroSelect";

const NO_MACROS: readonly ProPresenterMacro[] = [];

export function useProPresenterMacros(): readonly ProPresenterMacro[] {
  return NO_MACROS;
}
