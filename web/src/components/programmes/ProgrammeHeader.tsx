// The builder's header: name, date, start time, schedule automation and Save Programme.
import { Link } from "@tanstack/react-router";
import { ArrowLeft, Save } from "lucide-react";
import { currentClockTime } from "../../stores/programmeStore";
import { fieldClass, outlineButton } from "./buttonStyles";
import { DatePicker } from "./DatePicker";
import { TimePicker } from "./TimePicker";
import type { ProgrammeForm } from "./useProgrammeForm";

export function ProgrammeHeader({ form }: { form: ProgrammeForm }) {
  const { fields, change, completed, today } = form;
  const minDate = completed ? undefined : today;
  const minTime = !completed && fields.date === today ? currentClockTime() : undefined;
  const automationOff = completed || fields.date === "" || fields.startTime === "";

  return (
    <header className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <Link to="/programmes" className="inline-flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground">
          <ArrowLeft className="size-4" aria-hidden />
          Programmes
        </Link>
        <div className="flex items-center gap-3 text-sm">
          {form.dirty && <span className="font-medium text-timer-amber">Unsaved changes</span>}
          {form.saved && <span className="text-timer-green">Saved</span>}
          <button type="button" className={outlineButton} onClick={() => form.save()}>
            <Save className="size-4" aria-hidden />
            Save Programme
          </button>
        </div>
      </div>
      <div className="grid gap-4 md:grid-cols-[2fr_1fr_1fr]">
        <label className="grid gap-1 text-sm font-medium">
          Programme name
          <input
            className={fieldClass}
            placeholder="Annual Conference"
            value={fields.name}
            onChange={(event) => change({ name: event.target.value })}
          />
        </label>
        <div className="grid gap-1 text-sm font-medium">
          <label htmlFor="programme-date">Date</label>
          <DatePicker
            value={fields.date}
            today={today}
            min={minDate}
            onChange={(date) => change({ date })}
          />
        </div>
        <div className="grid gap-1 text-sm font-medium">
          <label htmlFor="programme-start-time">Start time</label>
          <TimePicker
            value={fields.startTime}
            min={minTime}
            onChange={(startTime) => change({ startTime })}
          />
        </div>
      </div>
      {form.message !== null && (
        <p role="alert" className="text-sm font-medium text-destructive">
          {form.message}
        </p>
      )}
      <fieldset className="rounded-lg border p-4">
        <legend className="px-1 text-sm font-semibold">Schedule automation</legend>
        <div className="grid gap-3 md:grid-cols-2">
          <label className="flex items-start gap-2 text-sm">
            <input
              type="checkbox"
              className="mt-1"
              disabled={automationOff}
              checked={fields.autoStart}
              onChange={(event) => change({ autoStart: event.target.checked })}
            />
            <span>
              <span className="font-medium">Auto Start</span>
              <span className="block text-muted-foreground">
                Starts at the scheduled time while Koravent is open. It will not replace another
                live timer.
              </span>
            </span>
          </label>
          <label className="flex items-start gap-2 text-sm">
            <input
              type="checkbox"
              className="mt-1"
              disabled={automationOff}
              checked={fields.autoStop}
              onChange={(event) => change({ autoStop: event.target.checked })}
            />
            <span>
              <span className="font-medium">Auto Stop</span>
              <span className="block text-muted-foreground">
                Ends the programme at its planned finish, even if the current item is still
                running.
              </span>
            </span>
          </label>
        </div>
        <p className="mt-3 text-xs text-muted-foreground">
          Keep Koravent open and mark the programme Ready to arm Auto Start. All schedule times use
          this computer’s time zone.
        </p>
      </fieldset>
    </header>
  );
}
