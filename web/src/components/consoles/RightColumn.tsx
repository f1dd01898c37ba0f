import { panelClass } from "./buttons";
import { OutputPreviewPanel } from "./OutputPreviewPanel";
import { QuickMessages } from "./QuickMessages";

// A place in the right column whose feature arrives in a coming version.
function ComingPanel({ heading }: { heading: string }) {
  return (
    <section className={panelClass}>
      <h2 className="font-semibold">{heading}</h2>
      <p className="mt-2 text-sm text-muted-foreground">
        This panel arrives in a coming version of Koravent.
      </p>
    </section>
  );
}

// The right column of both consoles: team requests, the output preview and the stage messages.
export function RightColumn() {
  return (
    <aside className="flex flex-col gap-4">
      <ComingPanel heading="Team requests" />
      <OutputPreviewPanel />
      <QuickMessages />
    </aside>
  );
}
