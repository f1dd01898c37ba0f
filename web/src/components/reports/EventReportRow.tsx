// One completed event: its outcome, its PDF and, when open, the table of its items.
import { ChevronDown, ChevronUp, FileDown, TrendingDown, TrendingUp } from "lucide-react";
import { cn } from "../../lib/utils";
import {
  actualSeconds,
  plannedTotal,
  signedDuration,
  type ServiceReport,
} from "../../stores/serviceReports";
import { formatInstantTime } from "../../stores/settingsStore";
import { iconButton, outlineButton } from "../programmes/buttonStyles";
import { eventOutcome, eventStartText, itemDifference, itemStatusText } from "./eventTexts";

interface EventReportRowProps {
  report: ServiceReport;
  open: boolean;
  onToggle: () => void;
  onPdf: () => void;
}

export function EventReportRow({ report, open, onToggle, onPdf }: EventReportRowProps) {
  const name = report.programmeName;
  const outcome = eventOutcome(report);
  const Trend = outcome.late ? TrendingUp : TrendingDown;
  return (
    <li className="rounded-lg border bg-card text-card-foreground" data-testid="event-report">
      <div className="flex flex-wrap items-center justify-between gap-3 p-4">
        <div className="min-w-0">
          <h3 className="truncate font-semibold">{name}</h3>
          <p className="text-sm text-muted-foreground">
            {eventStartText(report.actualStart, formatInstantTime(report.actualStart))}
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-4">
          <p className="text-sm">
            <span className="text-muted-foreground">Actual duration</span>{" "}
            <span className="font-medium">{signedDuration(actualSeconds(report))}</span>
          </p>
          <p
            className={cn(
              "flex items-center gap-1 text-sm font-medium",
              outcome.late ? "text-destructive" : "text-primary",
            )}
            data-testid="event-outcome"
          >
            <Trend className="size-4" aria-hidden />
            {outcome.text}
          </p>
          <button
            type="button"
            className={outlineButton}
            aria-label={`Download ${name} PDF`}
            onClick={onPdf}
          >
            <FileDown className="size-4" aria-hidden />
            PDF
          </button>
          <button
            type="button"
            className={iconButton}
            aria-label={`${open ? "Close" : "Open"} ${name} details`}
            aria-expanded={open}
            onClick={onToggle}
          >
            {open ? (
              <ChevronUp className="size-4" aria-hidden />
            ) : (
              <ChevronDown className="size-4" aria-hidden />
            )}
          </button>
        </div>
      </div>
      {open && <EventItems report={report} />}
    </li>
  );
}

function EventItems({ report }: { report: ServiceReport }) {
  return (
    <div className="border-t p-4">
      <p className="mb-3 flex gap-4 text-sm text-muted-foreground">
        <span>Planned: {signedDuration(plannedTotal(report))}</span>
        <span>{report.items.length} items</span>
      </p>
      <div className="overflow-x-auto">
        <table className="w-full text-left text-sm">
          <thead className="text-muted-foreground">
            <tr>
              {["Item", "Result", "Planned", "Actual", "Difference"].map((column) => (
                <th key={column} scope="col" className="py-1 pr-3 font-medium">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {report.items.map((item) => {
              const difference = itemDifference(item);
              return (
                <tr key={item.id} className="border-t">
                  <td className="py-1 pr-3">{item.title}</td>
                  <td className="py-1 pr-3">{itemStatusText(item.status)}</td>
                  <td className="py-1 pr-3">{signedDuration(item.plannedSeconds)}</td>
                  <td className="py-1 pr-3">
                    {item.actualSeconds === null ? "—" : signedDuration(item.actualSeconds)}
                  </td>
                  <td className={cn("py-1 pr-3", difference.over && "text-destructive")}>
                    {difference.text}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
