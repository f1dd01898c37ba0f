import { Link } from "@tanstack/react-router";
import {
  formatLongDate,
  programmeTotalSeconds,
  type Programme,
} from "../../stores/programmeStore";
import { formatClockText, useSettings } from "../../stores/settingsStore";
import { cardClass, outlineButton } from "./buttonStyles";
import { itemCountText } from "./itemCount";

function automationText(programme: Programme): string | null {
  if (programme.autoStart && programme.autoStop) return "Auto Start + Stop";
  if (programme.autoStart) return "Auto Start";
  if (programme.autoStop) return "Auto Stop";
  return null;
}

export function ProgrammeCard({ programme }: { programme: Programme }) {
  const { settings } = useSettings();
  const longDate = formatLongDate(programme.date);
  const automation = automationText(programme);
  return (
    <li className={cardClass} data-testid="programme-card">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <h2 className="truncate text-lg font-semibold">{programme.name}</h2>
          <p className="text-sm text-muted-foreground">
            {[
              longDate,
              programme.startTime ? formatClockText(programme.startTime, settings.timeFormat) : null,
            ]
              .filter(Boolean)
              .join(" · ")}
          </p>
          <p className="text-sm">
            {itemCountText(programme.items.length, programmeTotalSeconds(programme))}
          </p>
          {automation !== null && <p className="text-sm text-muted-foreground">{automation}</p>}
        </div>
        <div className="flex items-center gap-3">
          <span className="rounded-full border px-2 py-0.5 text-xs font-semibold tracking-wide">
            {programme.status.toUpperCase()}
          </span>
          <Link
            to="/programmes/$programmeId"
            params={{ programmeId: programme.id }}
            className={outlineButton}
          >
            Open
          </Link>
        </div>
      </div>
    </li>
  );
}
