import { Link } from "@tanstack/react-router";
import { timerState, useTimerSnapshot } from "../../stores/timerStore";
import { NewProgrammeMenu } from "../programmes/NewProgrammeMenu";
import { PageFrame } from "../shell/PageFrame";
import { ThemeButton } from "./ThemeButton";

const sectionClass = "rounded-lg border bg-card p-6 text-card-foreground";
const primaryButtonClass =
  "mt-4 inline-flex rounded-md bg-primary px-4 py-2 font-medium text-primary-foreground hover:opacity-90";
const linkButtonClass = "inline-flex rounded-md border px-4 py-2 font-medium hover:bg-accent";

export function HomePage() {
  // Only idle or not matters here, so the page follows the snapshot instead of the clock.
  const timerIdle = timerState(useTimerSnapshot(), Date.now()) === "idle";

  return (
    <PageFrame
      title="Koravent"
      subtitle="Simple timing for live events."
      action={<ThemeButton />}
      sessionBanner
      large
    >
      <section aria-labelledby="home-quick-timer" className={sectionClass}>
        <h2 id="home-quick-timer" className="text-xl font-semibold">
          Quick Timer
        </h2>
        <p className="mt-2 font-medium">Start now.</p>
        <p className="text-muted-foreground">Choose a duration and begin.</p>
        {timerIdle ? (
          <Link to="/quick-timer" className={primaryButtonClass}>
            Start Quick Timer
          </Link>
        ) : (
          <Link to="/live" className={primaryButtonClass}>
            Return to Live Timer
          </Link>
        )}
      </section>
      <section aria-labelledby="home-programmes" className={sectionClass}>
        <h2 id="home-programmes" className="text-xl font-semibold">
          Programmes
        </h2>
        <div className="mt-4 flex flex-wrap gap-3">
          <NewProgrammeMenu variant="outline" />
          <Link to="/templates" className={linkButtonClass}>
            Templates
          </Link>
          <Link to="/programmes" className={linkButtonClass}>
            Scheduled Programmes
          </Link>
        </div>
      </section>
    </PageFrame>
  );
}
