// What the shell shows from the stores of other features: the request badge and the return
// banner's live programme.
import { useActiveLiveSession } from "../../stores/liveSessionStore";
import { inboxItemCount, useMediaInbox } from "../../stores/mediaInbox";

// The operator's media inbox: messages plus pending timing and reorder requests.
export function useRequestBadgeCount(): number {
  return inboxItemCount(useMediaInbox());
}

// The programme id of the live programme session, or null when none is live.
export function useLiveProgrammeId(): string | null {
  return useActiveLiveSession()?.programmeId ?? null;
}
