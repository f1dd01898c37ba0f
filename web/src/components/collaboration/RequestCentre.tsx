import { requestedMinutesText } from "../../lib/inboxView";
import {
  dismissMessage,
  inboxItemCount,
  useMediaInbox,
  type InboxDecision,
} from "../../stores/mediaInbox";
import type { CollaborationPage } from "../../stores/collaborationPage";
import { panelClass, plainButton } from "../consoles/buttons";

function Decisions({ decide }: { decide: (decision: InboxDecision) => void }) {
  return (
    <div className="mt-2 flex gap-2">
      <button type="button" className={plainButton} onClick={() => decide("approve")}>
        Approve
      </button>
      <button type="button" className={plainButton} onClick={() => decide("decline")}>
        Decline
      </button>
    </div>
  );
}

// Every request and message of the window's inbox, decided over the page's own connection.
export function RequestCentre({ page }: { page: CollaborationPage }) {
  const inbox = useMediaInbox();
  const count = inboxItemCount(inbox);
  return (
    <section id="media-request-centre" className={panelClass} aria-label="Operator Request Centre">
      <header className="flex items-center justify-between gap-2">
        <div>
          <h2 className="font-semibold">Operator Request Centre</h2>
          <p className="text-sm text-muted-foreground">Messages and approval requests</p>
        </div>
        <span className="text-sm font-medium">{count} items</span>
      </header>
      {count === 0 ? (
        <p className="mt-3 text-sm text-muted-foreground">No pending requests.</p>
      ) : (
        <ul className="mt-3 flex flex-col gap-3 text-sm">
          {inbox.timingRequests.map((request) => (
            <li key={request.id} className="rounded-md border p-3">
              <p className="font-medium">
                {request.requestedBy.displayName} requests{" "}
                {requestedMinutesText(request.adjustmentMs)}
              </p>
              <p className="text-xs text-muted-foreground">
                The timer has not changed. operator approval is required.
              </p>
              <Decisions decide={(decision) => page.decideTiming(request, decision)} />
            </li>
          ))}
          {inbox.reorderRequests.map((request) => (
            <li key={request.id} className="rounded-md border p-3">
              <p className="font-medium">
                {request.requestedBy.displayName} proposes a new programme order
              </p>
              <p className="text-xs text-muted-foreground">
                Only upcoming items will move after the operator approves.
              </p>
              <Decisions decide={(decision) => page.decideReorder(request, decision)} />
            </li>
          ))}
          {inbox.messages.map((message) => (
            <li key={message.id} className="rounded-md border p-3">
              <p className="text-xs font-semibold uppercase text-muted-foreground">
                {message.sentBy.displayName} · {message.sentBy.role}
              </p>
              <p className="mt-1 break-words">{message.text}</p>
              <button
                type="button"
                className={`${plainButton} mt-2`}
                onClick={() => dismissMessage(message.id)}
              >
                Done
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
