// Opening and closing the stage display from a console. The window opened here in a plain
// browser is kept so that "Close Stage Display" can close it again.
import { useCallback, useState } from "react";
import { openDisplay, type DisplayWindow } from "../../stores/timerStore";

let openedDisplay: DisplayWindow | null = null;

const isBrowserWindow = (opened: DisplayWindow | null): opened is Window =>
  opened !== null && "close" in opened;

export function closeStageDisplay(): void {
  if (isBrowserWindow(openedDisplay)) openedDisplay.close();
  openedDisplay = null;
}

// Opens the stage display; a refusal is kept as the text the page shows.
export function useOpenStageDisplay() {
  const [error, setError] = useState<string | null>(null);
  const open = useCallback(() => {
    setError(null);
    openDisplay().then(
      (opened) => {
        if (opened !== null) openedDisplay = opened;
      },
      (refusal: unknown) => setError(String(refusal)),
    );
  }, []);
  return { open, error };
}
