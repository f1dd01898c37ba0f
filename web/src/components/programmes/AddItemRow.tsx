// The row that adds an item: name, duration (typed or a quick button), and on the programme
// builder also the pace choice and notes. An empty or unreadable duration gives five minutes.
import { Plus } from "lucide-react";
import { useRef, useState } from "react";
import { cn } from "../../lib/utils";
import { parseDuration, type PacePolicy, type ProgrammeItemDraft } from "../../stores/programmeStore";
import { fieldClass, outlineButton, primaryButton } from "./buttonStyles";

const QUICK_MINUTES = [1, 3, 5, 10, 15, 20, 30, 45];
const DEFAULT_SECONDS = 300;

const addPaceOptions: { value: PacePolicy; label: string }[] = [
  { value: "protected", label: "Protected" },
  { value: "flexible", label: "Flexible" },
  { value: "optional", label: "Optional" },
];

interface AddItemRowProps {
  onAdd(item: ProgrammeItemDraft): void;
  withPaceAndNotes?: boolean;
}

export function AddItemRow({ onAdd, withPaceAndNotes = false }: AddItemRowProps) {
  const [name, setName] = useState("");
  const [duration, setDuration] = useState("");
  const [notes, setNotes] = useState("");
  const [pace, setPace] = useState<PacePolicy>("flexible");
  const nameField = useRef<HTMLInputElement>(null);

  const add = () => {
    if (name.trim() === "") return;
    onAdd({
      title: name,
      durationSeconds: parseDuration(duration) ?? DEFAULT_SECONDS,
      notes: withPaceAndNotes ? notes.trim() : "",
      pacePolicy: withPaceAndNotes ? pace : "flexible",
    });
    setName("");
    setDuration("");
    setNotes("");
    nameField.current?.focus();
  };
  const onEnter = (event: React.KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      add();
    }
  };

  return (
    <section className="rounded-lg border border-dashed p-4" aria-label="Add item">
      <div className="flex flex-wrap items-center gap-2">
        <input
          ref={nameField}
          aria-label="Item name"
          placeholder="Item name"
          className={cn(fieldClass, "min-w-40 flex-1")}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={onEnter}
        />
        <input
          aria-label="Duration"
          placeholder="5 or 05:00"
          className={cn(fieldClass, "w-28 text-center font-mono")}
          value={duration}
          onChange={(event) => setDuration(event.target.value)}
          onKeyDown={onEnter}
        />
        {withPaceAndNotes && (
          <select
            aria-label="Event Pace setting"
            className={cn(fieldClass, "w-auto")}
            value={pace}
            onChange={(event) => setPace(event.target.value as PacePolicy)}
          >
            {addPaceOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        )}
        <button type="button" className={primaryButton} onClick={add}>
          <Plus className="size-4" aria-hidden />
          Add Item
        </button>
      </div>
      <div className="mt-2 flex flex-wrap gap-1">
        {QUICK_MINUTES.map((minutes) => (
          <button
            key={minutes}
            type="button"
            className={cn(
              outlineButton,
              "px-2 py-1 text-xs",
              duration === String(minutes) && "border-primary bg-primary/10",
            )}
            onClick={() => setDuration(String(minutes))}
          >
            {minutes}m
          </button>
        ))}
      </div>
      {withPaceAndNotes && (
        <input
          aria-label="Notes"
          placeholder="Notes (optional)"
          className={cn(fieldClass, "mt-2")}
          value={notes}
          onChange={(event) => setNotes(event.target.value)}
          onKeyDown={onEnter}
        />
      )}
    </section>
  );
}
