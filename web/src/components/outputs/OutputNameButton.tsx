// An output's name that turns into a text field on click; it renames when left, Enter leaves
// it and Escape cancels.
import { useState } from "react";
import { outputServiceFor } from "../../lib/outputService";
import type { Output } from "../../stores/outputsStore";

export function OutputNameButton({ output }: { output: Output }) {
  const [draft, setDraft] = useState<string | null>(null);
  if (draft === null)
    return (
      <button
        type="button"
        title="Rename output"
        className="text-left text-lg font-semibold hover:underline"
        onClick={() => setDraft(output.name)}
      >
        {output.name}
      </button>
    );
  return (
    <input
      autoFocus
      aria-label="Output name"
      value={draft}
      className="rounded-md border bg-background px-2 py-1 text-lg font-semibold"
      onChange={(event) => setDraft(event.target.value)}
      onBlur={() => {
        outputServiceFor(output).renameOutput(output, draft);
        setDraft(null);
      }}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") setDraft(null);
      }}
    />
  );
}
