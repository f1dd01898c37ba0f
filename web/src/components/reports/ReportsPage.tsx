// The reports page ("/reports"): how the events of a period ran, and their CSV and PDF exports.
import { useMemo, useState } from "react";
import { Download, FileText, Mail } from "lucide-react";
import {
  buildEventReportPdf,
  buildPeriodReportPdf,
  type ReportBranding,
} from "../../lib/reportPdf";
import {
  periodLabel,
  reportSummary,
  reportsInPeriod,
  useServiceReports,
  type ReportPeriodChoice,
  type ServiceReport,
} from "../../stores/serviceReports";
import { useSettings } from "../../stores/settingsStore";
import { outlineButton, primaryButton } from "../programmes/buttonStyles";
import { AppShell } from "../shell/AppShell";
import { PageIntro, StatusLine } from "../ui/PageIntro";
import { EventReportRow } from "./EventReportRow";
import { ReportMetricCards } from "./ReportMetricCards";
import { ReportPeriodPicker } from "./ReportPeriodPicker";
import { ReportReviewPanel } from "./ReportReviewPanel";
import { saveReportCsv, saveReportPdf } from "./reportExports";

const SCHEDULE_HINT = "Scheduled email delivery is not available in this pilot build";

export function ReportsPage() {
  const reports = useServiceReports();
  const { settings } = useSettings();
  const [choice, setChoice] = useState<ReportPeriodChoice>({ period: "30", from: "", to: "" });
  const [openId, setOpenId] = useState<string | null>(null);
  const [status, setStatus] = useState("");
  const [reviewing, setReviewing] = useState(false);
  // The time is read whenever the list or the period changes, as the rolling window needs.
  const shown = useMemo(() => reportsInPeriod(reports, choice, Date.now()), [reports, choice]);
  const summary = useMemo(() => reportSummary(shown), [shown]);
  const branding: ReportBranding = {
    organisationName: settings.organisationName,
    logoDataUrl: settings.organisationLogoDataUrl,
    accentColor: settings.reportAccentColor,
  };

  const downloadCsv = async () => setStatus(await saveReportCsv(shown));
  const downloadSummary = async () => {
    const label = periodLabel(choice);
    const outcome = await saveReportPdf(
      () => buildPeriodReportPdf(shown, label, branding, Date.now()),
      false,
    );
    setStatus(outcome.status);
    if (outcome.finished) setReviewing(false);
  };
  const downloadEvent = async (report: ServiceReport) => {
    const outcome = await saveReportPdf(
      () => buildEventReportPdf(report, branding, Date.now()),
      true,
    );
    setStatus(outcome.status);
  };

  return (
    <AppShell>
      <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8">
        <PageIntro
          eyebrow="Event insight"
          title="Reports"
          line="See where time was gained or lost."
        >
          <div className="flex flex-wrap gap-2">
            <button
              type="button"
              className={outlineButton}
              disabled
              title={SCHEDULE_HINT}
              aria-description={SCHEDULE_HINT}
            >
              <Mail className="size-4" aria-hidden />
              Schedule email — coming next
            </button>
            <button
              type="button"
              className={outlineButton}
              disabled={shown.length === 0}
              onClick={() => setReviewing(true)}
            >
              <FileText className="size-4" aria-hidden />
              Download PDF
            </button>
            <button
              type="button"
              className={primaryButton}
              disabled={shown.length === 0}
              onClick={() => void downloadCsv()}
            >
              <Download className="size-4" aria-hidden />
              Download CSV
            </button>
          </div>
        </PageIntro>

        <ReportPeriodPicker choice={choice} onChange={setChoice} />
        <StatusLine text={status} />
        <ReportMetricCards summary={summary} />

        <section className="grid gap-3" aria-labelledby="completed-events">
          <h2 id="completed-events" className="text-xl font-semibold">
            Completed events
          </h2>
          {shown.length === 0 ? (
            <div className="rounded-lg border border-dashed p-8 text-center">
              <p className="font-medium">No completed event reports yet</p>
              <p className="text-sm text-muted-foreground">
                Complete a programme to see its report.
              </p>
            </div>
          ) : (
            <ul className="grid gap-3">
              {shown.map((report) => (
                <EventReportRow
                  key={report.id}
                  report={report}
                  open={openId === report.id}
                  onToggle={() => setOpenId(openId === report.id ? null : report.id)}
                  onPdf={() => void downloadEvent(report)}
                />
              ))}
            </ul>
          )}
        </section>
      </div>
      {reviewing && (
        <ReportReviewPanel
          choice={choice}
          eventCount={shown.length}
          onClose={() => setReviewing(false)}
          onContinue={() => void downloadSummary()}
        />
      )}
    </AppShell>
  );
}
