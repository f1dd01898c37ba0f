import { Link } from "@tanstack/react-router";
import { Inbox } from "lucide-react";
import { attentionText, latestMessages, requestedMinutesText } from "../../lib/inboxView";
import { cn } from "../../lib/utils";
import {
  dismissMessage,
  dispatchInboxDecision,
  inboxItemCount,
  useMediaInbox,
  type MediaInboxDecision,
} from "../../stores/mediaInbox";
import { panelClass, plainButton } from "../consoles/buttons";

const smallButton = cn(plainButton, "px-2.5 py-1 text-xs");

const decisionButtons = [
  { decision: "approve", label: "Approve" },
  { decision: "decline", label: "Decline" },
] as const;

function DecisionButtons({ kind, requestId }: Omit<MediaInboxDecision, "decision">) {
  return (
    <div className="mt-1.5 flex gap-2">
      {decisionButtons.map(({ decision, label }) => (
        <button
          key={decision}
          type="button"
          className={smallButton}
          onClick={() => dispatchInboxDecision({ kind, requestId, decision })}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

// The room's requests and messages beside the timer. Decisions go to the room bridge, which
// carries them out; this panel changes nothing itself.
export function LiveRequestPanel() {
  const inbox = useMediaInbox();
  const requests = inbox.timingRequests.length + inbox.reorderRequests.length;
  const count = inboxItemCount(inbox);
  const messages = latestMessages(inbox.messages);

  return (
    <section
      aria-label="Operator requests and messages"
      className={cn(panelClass, count > 0 && "border-timer-amber bg-timer-amber/10")}
    >
      <header className="flex items-center gap-3">
        <Inbox aria-hidden className="size-5 shrink-0" />
        <div className="min-w-0 flex-1">
          <h2 className="font-semibold">Team requests</h2>
          <p className="text-sm text-muted-foreground">{attentionText(count)}</p>
        </div>
        {count > 0 && (
          <span
            data-testid="request-count"
            className="grid size-7 place-items-center rounded-full bg-timer-amber text-sm font-semibold text-black"
          >
            {count}
          </span>
        )}
      </header>

      {count === 0 ? (
        <p className="mt-3 text-sm text-muted-foreground">
          New messages and approval requests will appear here while you operate the timer.
        </p>
      ) : (
        <ul className="mt-3 flex flex-col gap-3 text-sm">
          {inbox.timingRequests.map((request) => (
            <li key={request.id}>
              <p>
                {request.requestedBy.displayName}: {requestedMinutesText(request.adjustmentMs)}
              </p>
              <DecisionButtons kind="timing" requestId={request.id} />
            </li>
          ))}
          {inbox.reorderRequests.map((request) => (
            <li key={request.id}>
              <p>{request.requestedBy.displayName} proposes a new order</p>
              <DecisionButtons kind="reorder" requestId={request.id} />
            </li>
          ))}
          {messages.shown.map((message) => (
            <li key={message.id}>
              <p className="font-bold uppercase">{message.sentBy.displayName}</p>
              <p className="break-words">{message.text}</p>
              <button
                type="button"
                className={cn(smallButton, "mt-1.5")}
                onClick={() => dismissMessage(message.id)}
              >
                Done
              </button>
            </li>
          ))}
          {messages.earlier > 0 && (
            <li className="text-muted-foreground">
              +{messages.earlier} earlier messages in the Request Centre
            </li>
          )}
        </ul>
      )}

      <Link
        to="/collaboration"
        hash="media-request-centre"
        className="mt-3 inline-block text-sm font-medium text-primary hover:underline"
      >
        Open full Request Centre
      </Link>
      {requests > 0 && (
        <p className="mt-2 text-xs text-muted-foreground">
          Changes happen only after the operator approves. An internet connection is required.
        </p>
      )}
    </section>
  );
}
