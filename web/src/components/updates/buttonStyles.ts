// The two button looks of the update dialogs and the settings card.
export const secondaryButton =
  "rounded-md border px-4 py-2 text-sm font-medium hover:bg-accent disabled:opacity-50";
export const primaryButton =
  "rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:opacity-90 disabled:opacity-50";
