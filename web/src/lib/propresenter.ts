// ProPresenter macro triggers. Fire and forget: timing never waits on ProPresenter and a failed
// trigger never stops the live session. The bridge to ProPresenter's HTTP API is not in this
// version yet, so a trigger reaches nothing; callers already name the macro at the right moment.

export function triggerProPresenterMacro(macroId: string | undefined): void {
  if (macroId === undefined || macroId === "") return;
}
