// The first page of every report document: headline figures, the trend, three findings and
// the decision they point to.
import type { ServiceReport } from "../../stores/serviceReportRecord";
import { reportSummary } from "../../stores/serviceReportMetrics";
import { colours } from "./colours";
import { planOutcomeText } from "./durationText";
import { executiveFindings } from "./findings";
import { CONTENT_WIDTH, framedPage, MARGIN, metricCardRow, type MetricCard } from "./frame";
import { box, text, wrappedText, type PageLines } from "./primitives";
import { reportDateTime } from "./reportDates";
import { trendChart } from "./trendChart";

function headlineCards(reports: readonly ServiceReport[], completion: number): MetricCard[] {
  const summary = reportSummary(reports);
  const complete = completion === 100;
  const average = summary.averageVarianceSeconds;
  return [
    { label: "Events", value: String(summary.services), detail: "selected period" },
    {
      label: "On plan",
      value: `${summary.onTimeRate}%`,
      detail: "complete runs only",
      accent: summary.onTimeRate >= 80 ? colours.primary : colours.amber,
    },
    {
      label: "Programme",
      value: `${completion}%`,
      detail: "items concluded",
      accent: complete ? colours.primary : colours.amber,
    },
    complete
      ? {
          label: "Avg finish",
          value: planOutcomeText(average),
          detail: "against full plan",
          accent: average > 0 ? colours.red : colours.primary,
        }
      : {
          label: "Avg finish",
          value: "Incomplete",
          detail: "not comparable yet",
          accent: colours.amber,
        },
  ];
}

export function executivePage(
  reports: readonly ServiceReport[],
  subtitle: string,
  now: number,
): PageLines {
  const page = framedPage("Executive report");
  text(page, "Event performance", MARGIN, 748, { size: 27, font: "F2" });
  text(page, subtitle, MARGIN, 724, { size: 12, colour: colours.muted });
  text(page, `Generated ${reportDateTime(now)}`, MARGIN, 706, { size: 8, colour: colours.muted });

  const findings = executiveFindings(reports);
  const { completion } = findings;
  metricCardRow(page, 598, 120.25, 10, headlineCards(reports, completion));
  trendChart(page, reports, { x: MARGIN, y: 402, w: CONTENT_WIDTH, h: 166 });

  text(page, "EXECUTIVE FINDINGS", MARGIN, 372, { size: 9, font: "F2", colour: colours.dark });
  let y = 347;
  findings.sentences.forEach((sentence, i) => {
    const warning = i === 0 && completion < 100;
    box(page, MARGIN, y - 3, 18, 18, warning ? colours.warningBox : colours.pale);
    text(page, String(i + 1), 48, y + 2, {
      size: 8,
      font: "F2",
      colour: warning ? colours.amber : colours.dark,
    });
    y = wrappedText(page, sentence, 70, y + 5, 483, { size: 9, leading: 12 }) - 12;
  });

  box(page, MARGIN, 79, CONTENT_WIDTH, 67, colours.pale);
  text(page, "RECOMMENDED NEXT DECISION", 57, 125, { size: 8, font: "F2", colour: colours.dark });
  wrappedText(page, findings.recommendation, 57, 106, 481, { size: 9, leading: 12 });
  return page;
}
