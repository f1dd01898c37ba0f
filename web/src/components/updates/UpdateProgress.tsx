// The download's progress while an update installs: a plain line until a percentage is known.
import { progressPercent, type DownloadProgress } from "../../lib/updater";

export function UpdateProgress({ progress }: { progress: DownloadProgress }) {
  const percent = progressPercent(progress);
  if (percent === null) return <p className="mt-4 text-sm">Downloading update…</p>;
  return (
    <div className="mt-4 space-y-2">
      <p className="text-sm">Installing update… {percent}%</p>
      <div
        role="progressbar"
        aria-label="Update progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
        className="h-2 overflow-hidden rounded-full bg-muted"
      >
        <div className="h-full bg-primary" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}
