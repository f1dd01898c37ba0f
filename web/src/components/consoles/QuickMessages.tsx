import { useId, useState } from "react";
import { cn } from "../../lib/utils";
import { useSettings } from "../../stores/settingsStore";
import { timerStore, useTimerSnapshot } from "../../stores/timerStore";
import { panelClass, plainButton, toggledButton } from "./buttons";
import { useOpenStageDisplay } from "./stageDisplay";

// Preset and typed messages for the stage: a ticker line, a full-screen message, or none.
export function QuickMessages() {
  const { settings } = useSettings();
  const message = useTimerSnapshot().message;
  const [text, setText] = useState("");
  const display = useOpenStageDisplay();
  const fieldId = useId();

  // Blank text sends nothing and stays in the field.
  const send = (deliver: (message: string) => void) => {
    const trimmed = text.trim();
    if (trimmed === "") return false;
    deliver(trimmed);
    setText("");
    return true;
  };

  return (
    <section className={panelClass} aria-labelledby={`${fieldId}-heading`}>
      <h2 id={`${fieldId}-heading`} className="font-semibold">
        Quick Messages
      </h2>
      <div className="mt-3 flex flex-wrap gap-2">
        {settings.messagePresets.map((preset) => (
          <button
            key={preset}
            type="button"
            aria-pressed={preset === message}
            className={cn(plainButton, "px-3 py-1.5", preset === message && toggledButton)}
            onClick={() => timerStore.setMessage(preset)}
          >
            {preset}
          </button>
        ))}
      </div>
      <label htmlFor={fieldId} className="sr-only">
        Custom message
      </label>
      <input
        id={fieldId}
        value={text}
        placeholder="Custom message"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") send(timerStore.setMessage);
        }}
        className="mt-3 w-full rounded-md border bg-background px-3 py-2 text-sm"
      />
      <div className="mt-2 flex flex-wrap gap-2">
        <button type="button" className={plainButton} onClick={() => send(timerStore.setMessage)}>
          Ticker
        </button>
        <button
          type="button"
          className={plainButton}
          onClick={() => {
            if (send(timerStore.showMessage)) display.open();
          }}
        >
          Full screen
        </button>
        <button type="button" className={plainButton} onClick={() => timerStore.clearMessage()}>
          Clear
        </button>
      </div>
      {display.error !== null && (
        <p role="alert" className="mt-2 text-sm text-destructive">
          {display.error}
        </p>
      )}
    </section>
  );
}
