// A programme shared with the workspace that this role may not edit: its items only, and for
// an operator the launch.
import { Link, useNavigate } from "@tanstack/react-router";
import { ArrowLeft, Play } from "lucide-react";
import { useAccountSession } from "../../stores/accountSession";
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { formatDurationClock, type Programme } from "../../stores/programmeStore";
import { useAccount } from "../account/useAccount";
import { primaryButton } from "./buttonStyles";
import { launchProgramme } from "./launchProgramme";

export function ReadOnlyProgramme({ programme }: { programme: Programme }) {
  const navigate = useNavigate();
  const live = useActiveLiveSession();
  const { mode } = useAccount();
  const session = useAccountSession();
  const operator = mode === "authenticated" && session?.role === "operator";

  const launch = () => {
    if (!launchProgramme(programme)) return;
    void navigate({ to: "/programmes/$programmeId/live", params: { programmeId: programme.id } });
  };

  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-5 p-8">
      <Link
        to="/programmes"
        className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground"
      >
        <ArrowLeft className="size-4" aria-hidden />
        Back to Programmes
      </Link>
      <div>
        <h1 className="text-3xl font-bold tracking-tight">{programme.name}</h1>
        <p className="mt-1 text-muted-foreground">
          Shared programme · read only. An owner, administrator or planner can edit this schedule.
        </p>
      </div>
      <ol className="grid gap-2">
        {programme.items.map((item, index) => (
          <li key={item.id} className="flex justify-between rounded-lg border bg-card px-4 py-2">
            <span>
              <span className="mr-3 text-muted-foreground">{index + 1}</span>
              {item.title}
            </span>
            <span className="font-mono tabular-nums">
              {formatDurationClock(item.durationSeconds)}
            </span>
          </li>
        ))}
      </ol>
      {operator && (
        <div>
          <button
            type="button"
            className={primaryButton}
            disabled={programme.items.length === 0 || live !== null}
            onClick={launch}
          >
            <Play className="size-4" aria-hidden />
            Launch Programme
          </button>
        </div>
      )}
    </div>
  );
}
