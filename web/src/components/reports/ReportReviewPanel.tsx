// What the executive PDF will hold, checked before the Save As window opens.
import { useId } from "react";
import { X } from "lucide-react";
import { periodLabel, rangeProblem, type ReportPeriodChoice } from "../../stores/serviceReports";
import { iconButton, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { Modal } from "../ui/Modal";

interface ReportReviewPanelProps {
  choice: ReportPeriodChoice;
  eventCount: number;
  onClose: () => void;
  onContinue: () => void;
}

export function ReportReviewPanel({
  choice,
  eventCount,
  onClose,
  onContinue,
}: ReportReviewPanelProps) {
  const headingId = useId();
  const problem = rangeProblem(choice);
  return (
    <Modal onClose={onClose} labelledBy={headingId} className="max-w-lg">
      <div className="flex items-start justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-primary">Report setup</p>
          <h2 id={headingId} className="text-lg font-semibold">
            Review before downloading
          </h2>
        </div>
        <button
          type="button"
          className={iconButton}
          aria-label="Close report setup"
          onClick={onClose}
        >
          <X className="size-4" aria-hidden />
        </button>
      </div>
      <dl className="mt-4 grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 text-sm">
        <dt className="text-muted-foreground">Reporting period</dt>
        <dd className="font-medium">{periodLabel(choice)}</dd>
        <dt className="text-muted-foreground">Events included</dt>
        <dd className="font-medium">{eventCount}</dd>
        <dt className="text-muted-foreground">Report format</dt>
        <dd className="font-medium">Executive PDF</dd>
      </dl>
      {problem !== null && <p className="mt-3 text-sm text-destructive">{problem}</p>}
      <p className="mt-4 text-sm text-muted-foreground">
        The PDF will include the executive overview, trend, planning insights and detailed event
        breakdown. Messages and access codes are never included.
      </p>
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" className={outlineButton} onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className={primaryButton}
          disabled={eventCount === 0 || problem !== null}
          onClick={onContinue}
        >
          Continue to Save As
        </button>
      </div>
    </Modal>
  );
}
