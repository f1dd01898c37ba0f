import { useEffect } from "react";
import { useAccount } from "../../lib/useAccount";
import { startProgrammeSync } from "../../stores/programmeSync";

// Keeps the programmes shared with the active workspace alike on every computer while the
// window is signed in. Shows nothing.
export function ProgrammeSync() {
  const { mode } = useAccount();
  useEffect(() => (mode === "authenticated" ? startProgrammeSync() : undefined), [mode]);
  return null;
}
