// The builder's foot: Ready/Draft, Save As Template, Mark Completed, Launch and Delete.
import { useNavigate } from "@tanstack/react-router";
import { CheckCircle2, LayoutTemplate, Play, Trash2 } from "lucide-react";
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { getProgramme, programmeStore, type Programme } from "../../stores/programmeStore";
import { dangerButton, outlineButton, primaryButton } from "./buttonStyles";
import { launchProgramme } from "./launchProgramme";
import { saveAsTemplate } from "./saveAsTemplate";
import type { ProgrammeForm } from "./useProgrammeForm";

export function ProgrammeFootActions({ programme, form }: { programme: Programme; form: ProgrammeForm }) {
  const navigate = useNavigate();
  const live = useActiveLiveSession();
  const thisIsLive = live?.programmeId === programme.id;
  const otherLive = live !== null && !thisIsLive;
  const ready = programme.status === "ready";

  const markReady = () => {
    if (ready) return programmeStore.setStatus(programme.id, "draft");
    const stored = form.save();
    if (stored !== undefined) programmeStore.setStatus(programme.id, "ready");
  };

  const launch = () => {
    if (!form.validate()) return;
    const stored = form.writeFields();
    if (stored === undefined || !launchProgramme(stored)) return;
    void navigate({ to: "/programmes/$programmeId/live", params: { programmeId: programme.id } });
  };

  const remove = () => {
    if (!window.confirm(`Delete "${programme.name}"? This cannot be undone.`)) return;
    programmeStore.remove(programme.id);
    if (getProgramme(programme.id) === undefined) void navigate({ to: "/programmes" });
  };

  let launchTitle: string | undefined;
  if (programme.items.length === 0) launchTitle = "Add at least one programme item before launching.";
  else if (otherLive) launchTitle = `End ${live.programmeName} before launching another programme.`;

  return (
    <footer className="flex flex-wrap items-center gap-3 border-t pt-4">
      <button
        type="button"
        className={outlineButton}
        disabled={!ready && form.startInPast}
        title={!ready && form.startInPast ? "Start time must be in the future." : undefined}
        onClick={markReady}
      >
        <CheckCircle2 className="size-4" aria-hidden />
        {ready ? "Mark as Draft" : "Mark as Ready"}
      </button>
      <button
        type="button"
        className={outlineButton}
        onClick={() => saveAsTemplate(programme, form.fields.name)}
      >
        <LayoutTemplate className="size-4" aria-hidden />
        Save As Template
      </button>
      <button
        type="button"
        className={outlineButton}
        onClick={() => programmeStore.setStatus(programme.id, "completed")}
      >
        Mark Completed
      </button>
      <button
        type="button"
        className={primaryButton}
        disabled={launchTitle !== undefined}
        title={launchTitle}
        onClick={launch}
      >
        <Play className="size-4" aria-hidden />
        Launch Programme
      </button>
      <button
        type="button"
        className={dangerButton}
        disabled={thisIsLive}
        onClick={remove}
      >
        <Trash2 className="size-4" aria-hidden />
        Delete programme
      </button>
    </footer>
  );
}
