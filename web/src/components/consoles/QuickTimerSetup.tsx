import { useNavigate } from "@tanstack/react-router";
import { Minus, Plus } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { cn } from "../../lib/utils";
import { useSettings } from "../../stores/settingsStore";
import { formatClock, timerStore, useTimerSnapshot } from "../../stores/timerStore";
import { confirmButton, panelClass, plainButton, toggledButton } from "./buttons";
import { clampQuickTimerLength, customLength, PRESET_MINUTES } from "./quickTimerLength";
import { UnfinishedSessionBanner } from "./UnfinishedSessionBanner";

const stepButton = "rounded-full border p-3 hover:bg-accent";

export function QuickTimerSetup() {
  const snapshot = useTimerSnapshot();
  const { settings, ready } = useSettings();
  const navigate = useNavigate();
  const [custom, setCustom] = useState("");
  const customId = useId();
  const length = snapshot.originalDuration;

  // A timer never changed on this computer starts from the operator's default length.
  const untouched = ready && !snapshot.live && snapshot.revision === 0;
  useEffect(() => {
    if (untouched) timerStore.setDuration(settings.defaultQuickTimerSeconds);
  }, [untouched, settings.defaultQuickTimerSeconds]);

  const setLength = (seconds: number) => timerStore.setDuration(clampQuickTimerLength(seconds));
  const applyCustom = () => {
    const seconds = customLength(custom);
    if (seconds === null) return;
    timerStore.setDuration(seconds);
    setCustom("");
  };

  return (
    <div className="flex flex-col gap-6">
      <UnfinishedSessionBanner />
      <header>
        <h1 className="text-3xl font-bold tracking-tight">Quick Timer</h1>
        <p className="mt-1 text-muted-foreground">Set a duration and start.</p>
      </header>
      <section className={`${panelClass} flex items-center justify-center gap-6 p-6`}>
        <button
          type="button"
          aria-label="Decrease one minute"
          className={stepButton}
          onClick={() => setLength(length - 60)}
        >
          <Minus aria-hidden className="size-6" />
        </button>
        <p data-testid="quick-timer-length" className="font-mono text-6xl font-bold tabular-nums">
          {formatClock(length)}
        </p>
        <button
          type="button"
          aria-label="Increase one minute"
          className={stepButton}
          onClick={() => setLength(length + 60)}
        >
          <Plus aria-hidden className="size-6" />
        </button>
      </section>
      <section className={panelClass}>
        <h2 className="font-semibold">Presets</h2>
        <div className="mt-3 flex flex-wrap gap-2">
          {PRESET_MINUTES.map((minutes) => {
            const current = minutes * 60 === length;
            return (
              <button
                key={minutes}
                type="button"
                aria-pressed={current}
                className={cn(plainButton, current && toggledButton)}
                onClick={() => setLength(minutes * 60)}
              >
                {minutes} min
              </button>
            );
          })}
        </div>
      </section>
      <section className={panelClass}>
        <label htmlFor={customId} className="font-semibold">
          Custom
        </label>
        <div className="mt-3 flex gap-2">
          <input
            id={customId}
            value={custom}
            placeholder="mm or mm:ss"
            onChange={(event) => setCustom(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") applyCustom();
            }}
            className="w-40 rounded-md border bg-background px-3 py-2 font-mono"
          />
          <button type="button" className={plainButton} onClick={applyCustom}>
            Set
          </button>
        </div>
      </section>
      <section className={`${panelClass} flex items-center justify-between`}>
        <div>
          <h2 className="font-semibold">Output</h2>
          <p className="mt-1">Stage Display</p>
        </div>
        <span className="rounded-full bg-timer-green/15 px-3 py-1 text-sm font-medium text-timer-green">
          Ready
        </span>
      </section>
      <button
        type="button"
        className={`${confirmButton} self-start px-6 py-3 text-base`}
        onClick={() => {
          timerStore.start(length);
          void navigate({ to: "/live" });
        }}
      >
        Start Timer
      </button>
    </div>
  );
}
