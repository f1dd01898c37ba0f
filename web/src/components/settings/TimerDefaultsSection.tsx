// Placeholder while this section is being built; it draws nothing yet.
export function TimerDefaultsSection() {
  return null;
}
