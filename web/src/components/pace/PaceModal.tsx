// The button looks of the console's dialogs.
export const primaryButton =
  "rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 disabled:pointer-events-none disabled:opacity-50";
export const plainButton = "rounded-md border px-4 py-2 text-sm font-medium hover:bg-accent";
