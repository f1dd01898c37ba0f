import { LiveRequestPanel } from "../collaboration/LiveRequestPanel";
import { OutputPreviewPanel } from "./OutputPreviewPanel";
import { QuickMessages } from "./QuickMessages";

// The right column of both consoles: team requests, the output preview and the stage messages.
export function RightColumn() {
  return (
    <aside className="flex flex-col gap-4">
      <LiveRequestPanel />
      <OutputPreviewPanel />
      <QuickMessages />
    </aside>
  );
}
