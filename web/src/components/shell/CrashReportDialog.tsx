// Tells the operator that Koravent ended unexpectedly and lets them read or delete the local
// diagnostic report. Nothing is uploaded.
import { TriangleAlert } from "lucide-react";
import { useId, useState } from "react";
import type { CrashReport } from "../../lib/crashReport";
import { primaryButton, secondaryButton } from "../updates/buttonStyles";

interface CrashReportDialogProps {
  report: CrashReport;
  // Deletes the report and closes the dialog.
  onDiscard: () => void;
}

export function CrashReportDialog({ report, onDiscard }: CrashReportDialogProps) {
  const [reviewing, setReviewing] = useState(false);
  const headingId = useId();
  const details: [string, string][] = [
    ["When", new Date(report.occurredAtMs).toLocaleString()],
    ["Version", report.appVersion],
    ["System", report.operatingSystem],
    ["Summary", report.summary],
  ];

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4">
      <div
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={headingId}
        className="max-h-full w-full max-w-lg overflow-y-auto rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl"
      >
        <div className="flex items-start gap-3">
          <TriangleAlert aria-hidden className="mt-0.5 size-6 shrink-0 text-amber-500" />
          <div className="min-w-0">
            <h2 id={headingId} className="text-lg font-semibold">
              Koravent closed unexpectedly
            </h2>
            <p className="mt-2 text-sm text-muted-foreground">
              A privacy-filtered diagnostic report is available. Nothing will be uploaded without
              your permission.
            </p>
          </div>
        </div>
        {reviewing && (
          <div className="mt-4 space-y-3 rounded-md border p-4 text-sm">
            <dl className="space-y-2">
              {details.map(([term, value]) => (
                <div key={term}>
                  <dt className="text-xs font-semibold uppercase text-muted-foreground">{term}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
              <div>
                <dt className="text-xs font-semibold uppercase text-muted-foreground">
                  Technical detail
                </dt>
                <dd>
                  <pre
                    data-testid="crash-technical-detail"
                    className="max-h-48 overflow-y-auto whitespace-pre-wrap break-all font-mono text-xs"
                  >
                    {report.technicalDetail}
                  </pre>
                </dd>
              </div>
            </dl>
            <p className="text-xs text-muted-foreground">
              Quiz content, messages, room links, access tokens, email addresses and organisation
              data are excluded.
            </p>
          </div>
        )}
        <div className="mt-6 flex flex-wrap justify-end gap-2">
          <button
            type="button"
            onClick={() => setReviewing(!reviewing)}
            className={secondaryButton}
          >
            {reviewing ? "Hide report" : "Review report"}
          </button>
          <button type="button" onClick={onDiscard} className={secondaryButton}>
            Dismiss
          </button>
          <button type="button" onClick={onDiscard} className={primaryButton}>
            Delete report
          </button>
        </div>
        <p className="mt-4 text-xs text-muted-foreground">
          Secure crash-report sending is not available in this pilot build. You can review or delete
          the local diagnostic report; nothing is uploaded automatically.
        </p>
      </div>
    </div>
  );
}
