// The period buttons and, for custom dates, the From and To fields.
import { cn } from "../../lib/utils";
import type { ReportPeriod, ReportPeriodChoice } from "../../stores/serviceReports";
import { fieldClass, outlineButton } from "../programmes/buttonStyles";

const periodButtons: { period: ReportPeriod; label: string }[] = [
  { period: "7", label: "Last 7 days" },
  { period: "30", label: "Last 30 days" },
  { period: "all", label: "All time" },
  { period: "custom", label: "Custom dates" },
];

interface ReportPeriodPickerProps {
  choice: ReportPeriodChoice;
  onChange: (choice: ReportPeriodChoice) => void;
}

export function ReportPeriodPicker({ choice, onChange }: ReportPeriodPickerProps) {
  return (
    <div className="grid gap-3">
      <div role="group" aria-label="Report period" className="flex flex-wrap gap-2">
        {periodButtons.map(({ period, label }) => (
          <button
            key={period}
            type="button"
            aria-pressed={choice.period === period}
            className={cn(
              outlineButton,
              choice.period === period && "border-primary bg-primary/10 text-primary",
            )}
            onClick={() => onChange({ ...choice, period })}
          >
            {label}
          </button>
        ))}
      </div>
      {choice.period === "custom" && (
        <div className="grid gap-2">
          <div className="flex flex-wrap gap-3">
            <label className="grid gap-1 text-sm font-medium">
              From
              <input
                type="date"
                className={fieldClass}
                value={choice.from}
                onChange={(event) => onChange({ ...choice, from: event.target.value })}
              />
            </label>
            <label className="grid gap-1 text-sm font-medium">
              To
              <input
                type="date"
                className={fieldClass}
                value={choice.to}
                min={choice.from === "" ? undefined : choice.from}
                onChange={(event) => onChange({ ...choice, to: event.target.value })}
              />
            </label>
          </div>
          <p className="text-sm text-muted-foreground">
            Both dates are required before a custom report can be downloaded.
          </p>
        </div>
      )}
    </div>
  );
}
