// How a store kept alike across windows joins their channel.
import type { StateChannel } from "../lib/stateChannel";

interface JoinSteps<S extends { revision: number }> {
  // Takes a state another window sent.
  take: (incoming: unknown) => void;
  // This window's state, as it is when another window asks; null keeps the window silent.
  current: () => S | null;
  // Reads what storage already holds, once listening and before the channel opens.
  load: () => void;
}

// A request is answered only once this window has changed its state: defaults that were never
// changed must not overwrite another window's state.
export function joinChannel<S extends { revision: number }>(
  channel: Pick<StateChannel, "start" | "onState" | "onRequest">,
  { take, current, load }: JoinSteps<S>,
): void {
  channel.onState(take);
  channel.onRequest(() => {
    const held = current();
    return held !== null && held.revision > 0 ? held : null;
  });
  load();
  channel.start();
}
