// The tour's place in one shell: open at the first step until it was done once, and again on
// every restart request while the shell is mounted.
import { useCallback, useEffect, useState } from "react";
import { completeTour, isTourComplete, RESTART_TOUR_EVENT } from "./guidedTour";

export interface GuidedTourState {
  // The open step's index, or null while closed.
  step: number | null;
  goTo(step: number): void;
  // Finish, skip, Escape and the close mark all end here.
  close(): void;
}

export function useGuidedTour(): GuidedTourState {
  const [step, setStep] = useState<number | null>(() => (isTourComplete() ? null : 0));
  useEffect(() => {
    const restart = () => setStep(0);
    window.addEventListener(RESTART_TOUR_EVENT, restart);
    return () => window.removeEventListener(RESTART_TOUR_EVENT, restart);
  }, []);
  const close = useCallback(() => {
    completeTour();
    setStep(null);
  }, []);
  return { step, goTo: setStep, close };
}
