import type { KeyboardEvent } from "react";
import {
  DRAFT_LIMIT,
  type CollaborationPage,
  type CollaborationPageState,
} from "../../stores/collaborationPage";
import { confirmButton, panelClass } from "../consoles/buttons";

function chatBadge(state: CollaborationPageState): string {
  if (state.status === "unavailable") return "Room expired";
  return state.connected ? "Chat online" : "Reconnecting";
}

export function TeamChat({
  state,
  page,
}: {
  state: CollaborationPageState;
  page: CollaborationPage;
}) {
  const canSend = state.connected && state.draft.trim() !== "";
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      page.sendMessage();
    }
  };
  return (
    <section id="team-communication" className={panelClass} aria-label="Team communication">
      <header className="flex items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">Team communication</h2>
          <p className="text-sm text-muted-foreground">
            Live chat with the operator, event lead and coordinator
          </p>
        </div>
        <span className="rounded-full border px-2 py-0.5 text-xs" data-testid="chat-badge">
          {chatBadge(state)}
        </span>
      </header>
      {state.chat.length === 0 ? (
        <p className="mt-3 text-sm text-muted-foreground">No messages yet.</p>
      ) : (
        <ul className="mt-3 flex flex-col gap-2 text-sm" data-testid="chat-list">
          {state.chat.map((message) => (
            <li key={message.id}>
              <span className="text-xs font-semibold uppercase text-muted-foreground">
                {message.sentBy.role}
              </span>{" "}
              <span className="break-words">{message.text}</span>
            </li>
          ))}
        </ul>
      )}
      <div className="mt-3 flex gap-2">
        <input
          className="min-w-0 flex-1 rounded-md border bg-background px-3 py-2 text-sm"
          placeholder="Type a message to the event team…"
          aria-label="Event message"
          maxLength={DRAFT_LIMIT}
          value={state.draft}
          onChange={(event) => page.setDraft(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className={confirmButton}
          disabled={!canSend}
          onClick={page.sendMessage}
        >
          Send message
        </button>
      </div>
      <p className="mt-2 text-xs text-muted-foreground">
        Messages are limited to 280 characters and stay within this live room.
      </p>
    </section>
  );
}
