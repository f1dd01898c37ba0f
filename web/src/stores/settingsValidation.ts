// The checks the settings page runs before it changes the store; each gives the text to show,
// or null when the value is fine.

export const MESSAGE_PRESET_MAX_LENGTH = 40;

export function validateWarningTimes(amberAt: number, blinkAt: number): string | null {
  // Written so that a number that is not one (an emptied field) fails too.
  if (!(amberAt > 0) || !(blinkAt > 0)) return "Warning times must be greater than 00:00.";
  if (blinkAt >= amberAt) {
    return "Blinking amber must start after amber — use a smaller time than the amber threshold.";
  }
  return null;
}

// index: the entry being edited, or null for a new preset.
export function validateMessagePreset(
  text: string,
  presets: readonly string[],
  index: number | null,
): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return "Message cannot be blank.";
  if (trimmed.length > MESSAGE_PRESET_MAX_LENGTH)
    return "Keep messages short — 40 characters maximum.";
  const wanted = trimmed.toLowerCase();
  const taken = presets.some(
    (preset, position) => position !== index && preset.trim().toLowerCase() === wanted,
  );
  return taken ? "That preset already exists." : null;
}
