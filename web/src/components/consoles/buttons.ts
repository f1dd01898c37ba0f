// Button looks shared by the console pages.
export { plainButton, primaryButton as confirmButton } from "../pace/PaceModal";

export const destructiveButton =
  "rounded-md bg-destructive px-4 py-2 text-sm font-medium text-destructive-foreground hover:opacity-90 disabled:pointer-events-none disabled:opacity-50";

export const panelClass = "rounded-lg border bg-card p-4 text-card-foreground";

export const toggledButton = "border-primary bg-primary/10 text-primary";
