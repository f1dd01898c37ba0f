import { useEffect, useState, useSyncExternalStore } from "react";
import { cn } from "../../lib/utils";
import { startCollaborationPage } from "../../lib/windowCollaborationPage";
import type {
  CollaborationPage as PageStore,
  CollaborationPageState,
  NetworkMode,
} from "../../stores/collaborationPage";
import { confirmButton, destructiveButton, panelClass, toggledButton } from "../consoles/buttons";
import { PageFrame } from "../shell/PageFrame";
import { EndRoomDialog } from "./EndRoomDialog";
import { RequestCentre } from "./RequestCentre";
import { ConnectionStatus, DeviceList, RoomAccess } from "./RoomSections";
import { ShareLinks } from "./ShareLinks";
import { TeamChat } from "./TeamChat";

const EXAMPLE_RELAY = "https://relay.example.org";

const modes: { mode: NetworkMode; label: string }[] = [
  { mode: "local", label: "Offline fallback" },
  { mode: "cloud", label: "Internet · Recommended" },
];

// The page's state for as long as the page is open.
function useCollaborationPage(): { page: PageStore | null; state: CollaborationPageState | null } {
  const [page, setPage] = useState<PageStore | null>(null);
  useEffect(() => {
    const running = startCollaborationPage();
    setPage(running.page);
    return running.stop;
  }, []);
  const state = useSyncExternalStore(
    page?.subscribe ?? noSubscription,
    () => page?.getState() ?? null,
    () => null,
  );
  return { page, state };
}

const noSubscription = () => () => {};

function HeaderAction({ state, page }: { state: CollaborationPageState; page: PageStore }) {
  if (state.room !== null) {
    return (
      <button type="button" className={destructiveButton} onClick={page.openEndDialog}>
        End room
      </button>
    );
  }
  const busyLabel = state.mode === "cloud" ? "Starting secure room…" : "Starting…";
  return (
    <button
      type="button"
      className={confirmButton}
      disabled={state.busy}
      onClick={() => void page.start()}
    >
      {state.busy ? busyLabel : "Start collaboration"}
    </button>
  );
}

function StartChoices({ state, page }: { state: CollaborationPageState; page: PageStore }) {
  return (
    <section className={panelClass} aria-label="Network mode">
      <div className="flex flex-wrap gap-2" role="radiogroup">
        {modes.map(({ mode, label }) => (
          <button
            key={mode}
            type="button"
            role="radio"
            aria-checked={state.mode === mode}
            className={cn(
              "rounded-md border px-3 py-2 text-sm",
              state.mode === mode && toggledButton,
            )}
            onClick={() => page.setMode(mode)}
          >
            {label}
          </button>
        ))}
      </div>
      {state.mode === "cloud" && (
        <label className="mt-4 block text-sm font-medium">
          Secure relay URL
          <input
            className="mt-1 block w-full rounded-md border bg-background px-3 py-2 font-mono text-sm"
            type="url"
            placeholder={EXAMPLE_RELAY}
            value={state.relayUrl}
            onChange={(event) => page.setRelayUrl(event.target.value)}
          />
        </label>
      )}
    </section>
  );
}

function UnavailableAlert({ state, page }: { state: CollaborationPageState; page: PageStore }) {
  return (
    <div role="alert" className={cn(panelClass, "border-destructive")}>
      <p className="font-semibold">This collaboration room is no longer available</p>
      <p className="text-sm text-muted-foreground">Create a new room to reconnect.</p>
      <button
        type="button"
        className={cn(confirmButton, "mt-3")}
        disabled={state.busy}
        onClick={() => void page.replace()}
      >
        {state.busy ? "Creating secure room…" : "Create and share new room"}
      </button>
    </div>
  );
}

function RoomView({ state, page }: { state: CollaborationPageState; page: PageStore }) {
  const unavailable = state.status === "unavailable";
  return (
    <>
      {unavailable && <UnavailableAlert state={state} page={page} />}
      <ConnectionStatus state={state} page={page} />
      <RequestCentre page={page} />
      <RoomAccess state={state} />
      {!unavailable && <ShareLinks state={state} page={page} />}
      {state.room!.transport === "local" && <DeviceList state={state} page={page} />}
      <TeamChat state={state} page={page} />
    </>
  );
}

export function CollaborationPage() {
  const { page, state } = useCollaborationPage();
  return (
    <PageFrame
      title="Collaboration"
      subtitle="Invite event leads and teams to follow the timer and send requests the operator approves."
      action={page !== null && state !== null && <HeaderAction state={state} page={page} />}
    >
      {page !== null && state !== null && (
        <>
          {state.error !== "" && !state.endDialogOpen && (
            <p
              role="alert"
              className="rounded-md border border-destructive p-3 text-sm text-destructive"
            >
              {state.error}
            </p>
          )}
          {state.room === null ? (
            <StartChoices state={state} page={page} />
          ) : (
            <RoomView state={state} page={page} />
          )}
          <EndRoomDialog state={state} page={page} />
        </>
      )}
    </PageFrame>
  );
}
