import { Link } from "@tanstack/react-router";
import { X } from "lucide-react";
import { useSyncExternalStore } from "react";
import { cardItem, requestedMinutesText, type CardItem } from "../../lib/inboxView";
import type { RoomBridge } from "../../lib/roomBridge";
import { cn } from "../../lib/utils";
import { dismissMessage, useMediaInbox } from "../../stores/mediaInbox";
import { confirmButton, plainButton } from "../consoles/buttons";

const headings: Record<CardItem["kind"], string> = {
  reorder: "Programme change request",
  timing: "Timing request",
  message: "New team message",
};

const SCROLL_AFTER_MS = 300;

// The chat sits lower on the collaboration page; bring it into view once the page has opened.
function showTeamChatSoon() {
  setTimeout(() => {
    document
      .getElementById("team-communication")
      ?.scrollIntoView({ behavior: "smooth", block: "center" });
  }, SCROLL_AFTER_MS);
}

function CardBody({ item, bridge }: { item: CardItem; bridge: RoomBridge }) {
  if (item.kind === "message") {
    const { message } = item;
    return (
      <>
        <p className="mt-3 text-xs font-semibold uppercase text-muted-foreground">
          {message.sentBy.role}
        </p>
        <p className="mt-1 break-words text-sm">{message.text}</p>
        <Link
          to="/collaboration"
          hash="team-communication"
          onClick={showTeamChatSoon}
          className="mt-3 inline-block text-sm font-medium text-primary hover:underline"
        >
          View message
        </Link>
      </>
    );
  }
  const { request } = item;
  const name = request.requestedBy.displayName;
  const decide =
    item.kind === "timing"
      ? (decision: "approve" | "decline") => bridge.decideTimingRequest(item.request, decision)
      : (decision: "approve" | "decline") => bridge.decideReorderRequest(item.request, decision);
  return (
    <>
      <p className="mt-3 text-sm font-medium">
        {item.kind === "timing"
          ? `${name} requests ${requestedMinutesText(item.request.adjustmentMs)}`
          : `${name} proposes a new order`}
      </p>
      <p className="mt-1 text-xs text-muted-foreground">
        {item.kind === "timing"
          ? "No timer change happens until the operator approves it."
          : "Only upcoming items will move. The current item and event history stay unchanged."}
      </p>
      <div className="mt-3 flex gap-2">
        <button type="button" className={confirmButton} onClick={() => decide("approve")}>
          {item.kind === "timing" ? "Approve once" : "Approve order"}
        </button>
        <button type="button" className={plainButton} onClick={() => decide("decline")}>
          Decline
        </button>
      </div>
    </>
  );
}

// The newest thing the room asks of the operator, over every page of the main window.
export function RoomNotificationCard({ bridge }: { bridge: RoomBridge }) {
  const view = useSyncExternalStore(bridge.subscribe, bridge.view, bridge.view);
  const item = cardItem(useMediaInbox());
  if (view.room === null || item === null) return null;
  return (
    <div
      role="alert"
      className="fixed right-4 bottom-4 z-50 w-80 rounded-lg border bg-card p-4 text-card-foreground shadow-lg"
    >
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h2 className="font-semibold">{headings[item.kind]}</h2>
          <p className={cn("text-xs", view.connected ? "text-primary" : "text-muted-foreground")}>
            {view.connected ? "Communication online" : "Reconnecting…"}
          </p>
        </div>
        {item.kind === "message" && (
          <button
            type="button"
            aria-label="Dismiss notification"
            className="rounded p-1 hover:bg-muted"
            onClick={() => dismissMessage(item.message.id)}
          >
            <X aria-hidden className="size-4" />
          </button>
        )}
      </div>
      <CardBody item={item} bridge={bridge} />
    </div>
  );
}
