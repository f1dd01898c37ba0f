// One connected monitor to pick in a display dialog: its name, its details and a badge.
import type { MonitorInfo } from "../../lib/monitors";
import { monitorDetail } from "./outputTexts";

const choice =
  "flex items-center justify-between rounded-md border p-3 text-left hover:bg-accent";

interface MonitorButtonProps {
  monitor: MonitorInfo;
  badge: string;
  onChoose: () => void;
  // Given only by dialogs that can refuse a monitor; those dim it when they do.
  disabled?: boolean;
}

export function MonitorButton({
  monitor,
  badge,
  onChoose,
  disabled,
}: MonitorButtonProps) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onChoose}
      className={disabled === undefined ? choice : `${choice} disabled:opacity-60`}
    >
      <span>
        <span className="block font-medium">{monitor.name}</span>
        <span className="block text-xs text-muted-foreground">{monitorDetail(monitor)}</span>
      </span>
      <span className="rounded-full border px-2 py-0.5 text-xs">{badge}</span>
    </button>
  );
}
