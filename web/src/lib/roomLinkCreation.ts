// Creating the internet display link of one room timer: a signed-in account asks the relay for
// a display room, and the descriptor it answers becomes the room's link.
import type { AccountSession } from "../stores/accountSession";
import type { AccountMode } from "./accountGate";
import { cloudFailureText } from "./failureText";
import { isRoomDescriptor, type RoomDescriptor } from "./room";

export const CREATING_LINK = "Creating secure link…";

export interface LinkCreationSources {
  mode: AccountMode;
  showSignIn(): void;
  getValidSession(): Promise<AccountSession | null>;
  invoke(command: string, args: object): Promise<unknown>;
  relayUrl: string;
  keepLink(descriptor: RoomDescriptor): void;
  setBusy(busy: boolean): void;
  setError(text: string): void;
}

export async function createRoomDisplayLink(sources: LinkCreationSources): Promise<void> {
  if (sources.mode !== "authenticated") {
    sources.showSignIn();
    return;
  }
  sources.setBusy(true);
  sources.setError("");
  try {
    const session = await sources.getValidSession();
    if (session === null) {
      sources.showSignIn();
      return;
    }
    const descriptor = await sources.invoke("create_cloud_collaboration_room", {
      relayUrl: sources.relayUrl,
      creationKey: session.accessToken,
      organisationId: session.organisationId,
      feature: "internet-display",
    });
    if (!isRoomDescriptor(descriptor)) throw "relay returned an invalid room descriptor";
    sources.keepLink(descriptor);
  } catch (failure) {
    sources.setError(cloudFailureText(failure));
  } finally {
    sources.setBusy(false);
  }
}
