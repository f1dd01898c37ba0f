import { Moon, Sun } from "lucide-react";
import { useEffect, useState } from "react";
import { isPageDark, setThemeChoice, useTheme } from "../../lib/theme";

// Always sets an explicit look, the opposite of what the page shows now.
export function ThemeButton() {
  const choice = useTheme();
  const [dark, setDark] = useState(isPageDark);

  useEffect(() => {
    setDark(isPageDark());
  }, [choice]);

  const Icon = dark ? Sun : Moon;
  return (
    <button
      type="button"
      aria-label={`Switch to ${dark ? "light" : "dark"} mode`}
      onClick={() => setThemeChoice(dark ? "light" : "dark")}
      className="inline-flex items-center gap-2 rounded-md border bg-card px-3 py-2 text-sm font-medium hover:bg-accent"
    >
      <Icon aria-hidden className="size-4" />
      {dark ? "Light mode" : "Dark mode"}
    </button>
  );
}
