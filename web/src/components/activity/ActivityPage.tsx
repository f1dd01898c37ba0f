// The activity page ("/activity"): the operator's record, filtered, exported or cleared.
import { useMemo, useState } from "react";
import { Download, Search } from "lucide-react";
import { cn } from "../../lib/utils";
import { shownActivity, type ActivityFilter } from "../../stores/activityFilter";
import { activityCategories, clearActivityLog, useActivityLog } from "../../stores/activityLog";
import { dangerButton, fieldClass, outlineButton, primaryButton } from "../programmes/buttonStyles";
import { AppShell } from "../shell/AppShell";
import { PageIntro, StatusLine } from "../ui/PageIntro";
import { ActivityList } from "./ActivityList";
import { activityTexts, saveActivityCsv } from "./activityExport";

const filters: readonly ActivityFilter[] = ["all", ...activityCategories];

export function ActivityPage() {
  const log = useActivityLog();
  const [category, setCategory] = useState<ActivityFilter>("all");
  const [search, setSearch] = useState("");
  const [confirming, setConfirming] = useState(false);
  const [status, setStatus] = useState("");
  const shown = useMemo(() => shownActivity(log, category, search), [log, category, search]);

  const exportShown = async () => setStatus(await saveActivityCsv(shown));
  const clear = () => {
    clearActivityLog();
    setConfirming(false);
    setStatus(activityTexts.cleared);
  };

  return (
    <AppShell>
      <div className="mx-auto flex max-w-5xl flex-col gap-6 p-8">
        <PageIntro
          eyebrow="Event record"
          title="Activity"
          line="Review timer and programme actions."
        >
          <button
            type="button"
            className={primaryButton}
            disabled={shown.length === 0}
            onClick={() => void exportShown()}
          >
            <Download className="size-4" aria-hidden />
            Export CSV
          </button>
        </PageIntro>

        <div className="flex flex-wrap items-center gap-3">
          <label className="relative min-w-60 flex-1">
            <span className="sr-only">Search activity</span>
            <Search
              className="absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
              aria-hidden
            />
            <input
              type="search"
              className={cn(fieldClass, "pl-9")}
              placeholder="Search actions, details or people"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <div role="group" aria-label="Category" className="flex flex-wrap gap-2">
            {filters.map((filter) => (
              <button
                key={filter}
                type="button"
                aria-pressed={category === filter}
                className={cn(
                  outlineButton,
                  category === filter && "border-primary bg-primary/10 text-primary",
                )}
                onClick={() => setCategory(filter)}
              >
                {filter.charAt(0).toUpperCase() + filter.slice(1)}
              </button>
            ))}
          </div>
        </div>

        <StatusLine text={status} />
        <ActivityList entries={shown} />

        <div>
          {confirming ? (
            <div className="flex flex-wrap items-center gap-3 rounded-lg border border-destructive/50 p-4">
              <p className="font-medium">Permanently clear the activity record?</p>
              <button type="button" className={outlineButton} onClick={() => setConfirming(false)}>
                Cancel
              </button>
              <button type="button" className={dangerButton} onClick={clear}>
                Clear log
              </button>
            </div>
          ) : (
            <button type="button" className={dangerButton} onClick={() => setConfirming(true)}>
              Clear activity log
            </button>
          )}
        </div>
      </div>
    </AppShell>
  );
}
