import { useCallback, useState } from "react";
import { minutesFor } from "./paceInputs";

// The console's state of the "Help me finish on time" dialog: open or not, and the minutes
// field as typed. Opening proposes the minutes of the projected delay.
export function useFinishOnTimeDialog() {
  const [open, setOpen] = useState(false);
  const [minutes, setMinutes] = useState("5");
  const openFor = useCallback((delaySeconds: number) => {
    setMinutes(String(minutesFor(delaySeconds)));
    setOpen(true);
  }, []);
  const close = useCallback(() => setOpen(false), []);
  return { open, minutes, setMinutes, openFor, close };
}
