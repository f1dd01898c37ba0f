// The four headline figures of the chosen period.
import { cn } from "../../lib/utils";
import { signedDuration, type ReportSummary } from "../../stores/serviceReports";
import { cardClass } from "../programmes/buttonStyles";

interface Card {
  label: string;
  value: string;
  detail: string;
  warning: boolean;
}

function cardsOf(summary: ReportSummary): Card[] {
  const average = summary.averageVarianceSeconds;
  return [
    {
      label: "Events",
      value: String(summary.services),
      detail: `${summary.onTimeRate}% finished on time`,
      warning: false,
    },
    {
      label: "Average finish",
      value: summary.services === 0 ? "—" : signedDuration(average),
      detail: average > 0 ? "later than planned" : "on time or early",
      warning: average > 0,
    },
    {
      label: "Time recovered",
      value: signedDuration(summary.timeRecoveredSeconds),
      detail: "through approved allocation changes",
      warning: false,
    },
    {
      label: "Items over time",
      value: String(summary.exceededItems),
      detail: `${summary.skippedItems} skipped`,
      warning: summary.exceededItems > 0,
    },
  ];
}

export function ReportMetricCards({ summary }: { summary: ReportSummary }) {
  return (
    <dl className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4" data-testid="report-metrics">
      {cardsOf(summary).map((card) => (
        <div key={card.label} className={cardClass}>
          <dt className="text-sm font-medium text-muted-foreground">{card.label}</dt>
          <dd
            className={cn("mt-1 text-3xl font-bold", card.warning && "text-destructive")}
            data-testid="metric-value"
          >
            {card.value}
          </dd>
          <dd className="mt-1 text-xs text-muted-foreground">{card.detail}</dd>
        </div>
      ))}
    </dl>
  );
}
