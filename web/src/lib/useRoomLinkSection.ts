// The link section of one room card: its busy mark, error text and "Copied" mark, and the two
// actions that set them.
import { useEffect, useRef, useState } from "react";
import { getValidSession } from "../stores/accountClient";
import { roomDisplayLinks } from "../stores/roomDisplayLinks";
import { invoke } from "./host";
import { defaultRelayUrl } from "./room";
import { createRoomDisplayLink } from "./roomLinkCreation";
import { useAccount } from "./useAccount";

export const COPIED_FOR_MS = 1_800;

export function useRoomLinkSection(timerRoomId: string) {
  const account = useAccount();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (copiedTimer.current !== null) clearTimeout(copiedTimer.current);
    };
  }, []);

  // A card left while the relay answers keeps the link but has no marks to set.
  const whileMounted =
    <T>(set: (value: T) => void) =>
    (value: T) => {
      if (mounted.current) set(value);
    };

  return {
    busy,
    error,
    copied,
    create: () =>
      createRoomDisplayLink({
        mode: account.mode,
        showSignIn: account.showSignIn,
        getValidSession,
        invoke,
        relayUrl: defaultRelayUrl,
        keepLink: (descriptor) => roomDisplayLinks.set(timerRoomId, descriptor),
        setBusy: whileMounted(setBusy),
        setError: whileMounted(setError),
      }),
    // The mark shows only once the clipboard holds the link.
    async copy(url: string) {
      try {
        await navigator.clipboard.writeText(url);
      } catch {
        return;
      }
      if (!mounted.current) return;
      if (copiedTimer.current !== null) clearTimeout(copiedTimer.current);
      setCopied(true);
      copiedTimer.current = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    },
  };
}
