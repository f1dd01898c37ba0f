// The ProPresenter macros the item selects offer: listed again whenever ProPresenter is switched
// on or its address changes; off, or a failed listing, gives none.
import { useEffect, useState } from "react";
import { listProPresenterMacros, type ProPresenterMacro } from "../../lib/propresenter";
import { useSettings } from "../../stores/settingsStore";

const NO_MACROS: readonly ProPresenterMacro[] = [];

export function useProPresenterMacros(): readonly ProPresenterMacro[] {
  const { settings } = useSettings();
  const enabled = settings.proPresenterEnabled;
  const host = settings.proPresenterHost;
  const port = settings.proPresenterPort;
  const [macros, setMacros] = useState<readonly ProPresenterMacro[]>(NO_MACROS);

  useEffect(() => {
    setMacros(NO_MACROS);
    if (!enabled) return;
    // An answer for an earlier address must not land after a later one.
    let current = true;
    listProPresenterMacros().then(
      (listed) => current && setMacros(listed),
      () => current && setMacros(NO_MACROS),
    );
    return () => {
      current = false;
    };
  }, [enabled, host, port]);

  return macros;
}
