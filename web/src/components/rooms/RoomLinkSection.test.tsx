import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultRelayUrl } from "../../lib/room";
import { AccountContext, outsideGate, type AccountMode } from "../../lib/useAccount";
import { storeAccount } from "../../test/account";
import { stubDesktopHost } from "../../test/desktopHost";
import { cloudDisplayRoom } from "../../test/roomLinks";
import { roomDisplayLinks } from "../../stores/roomDisplayLinks";
import type { TimerRoom } from "../../stores/roomTimerTypes";
import { RoomLinkSection } from "./RoomLinkSection";

// The session check answers the stored session, or fails as set here.
const sessionCheck = vi.hoisted(() => ({ failure: null as Error | null }));
vi.mock("../../stores/accountClient", async (importOriginal) => {
  const client = (await import("../../test/account")).confirmingAccountClient(
    await importOriginal(),
  );
  const getValidSession = () =>
    sessionCheck.failure === null ? client.getValidSession() : Promise.reject(sessionCheck.failure);
  return { ...client, getValidSession };
});

const room: TimerRoom = {
  id: "room-a",
  name: "Room A",
  createdAt: 0,
  timer: { durationSeconds: 300, storedRemaining: 300, endsAt: null, started: false },
};
const EXPIRED = "Your account session has expired. Sign in again to create an internet room.";

function renderSection(mode: AccountMode) {
  const showSignIn = vi.fn();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AccountContext.Provider value={{ ...outsideGate, mode, showSignIn }}>
      {children}
    </AccountContext.Provider>
  );
  render(<RoomLinkSection room={room} />, { wrapper });
  return showSignIn;
}

const createButton = () => screen.getByRole("button", { name: /Create internet link|Creating/ });

beforeEach(() => {
  sessionCheck.failure = null;
  localStorage.clear();
  sessionStorage.clear();
  for (const link of roomDisplayLinks.getLinks()) roomDisplayLinks.remove(link.timerRoomId);
});
afterEach(cleanup);

describe("creating a room's internet link", () => {
  it.each([
    ["a guest, signed in or not", "guest", true, async () => cloudDisplayRoom(room.id)],
    ["a window without a session", "authenticated", false, async () => cloudDisplayRoom(room.id)],
  ] as const)(
    "asks %s to sign in and asks the relay nothing",
    async (_case, mode, signedIn, answer) => {
      if (signedIn) storeAccount("org-1");
      const invoke = stubDesktopHost(answer);
      const showSignIn = renderSection(mode);
      await act(async () => fireEvent.click(createButton()));
      expect(showSignIn).toHaveBeenCalledTimes(1);
      expect(invoke).not.toHaveBeenCalled();
      expect(roomDisplayLinks.getLinks()).toEqual([]);
      expect(createButton().textContent).toContain("Create internet link");
    },
  );

  it.each([
    ["the relay's refusal", null, EXPIRED],
    ["an unanswered session check", new Error(""), "Account service temporarily unavailable."],
  ])("shows %s under the section and stores nothing", async (_case, checkFailure, shown) => {
    storeAccount("org-1");
    sessionCheck.failure = checkFailure;
    stubDesktopHost(() => Promise.reject(EXPIRED));
    const showSignIn = renderSection("authenticated");
    await act(async () => fireEvent.click(createButton()));
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
    expect((createButton() as HTMLButtonElement).disabled).toBe(false);
    expect(showSignIn).not.toHaveBeenCalled();
    expect(roomDisplayLinks.getLinks()).toEqual([]);
  });

  it("reads busy while the relay works, then keeps the link it answered", async () => {
    storeAccount("org-1");
    let answer: (value: unknown) => void = () => {};
    const invoke = stubDesktopHost(() => new Promise((resolve) => (answer = resolve)));
    renderSection("authenticated");
    await act(async () => fireEvent.click(createButton()));
    expect(createButton().textContent).toContain("Creating secure link…");
    expect((createButton() as HTMLButtonElement).disabled).toBe(true);
    expect(invoke.mock.calls).toEqual([
      [
        "create_cloud_collaboration_room",
        {
          relayUrl: defaultRelayUrl,
          creationKey: "access",
          organisationId: "org-1",
          feature: "internet-display",
        },
      ],
    ]);
    await act(async () => answer(cloudDisplayRoom(room.id)));
    expect(screen.getByTestId("room-link-connection").textContent).toContain("connecting");
    expect(roomDisplayLinks.getLinks().map((link) => link.descriptor)).toEqual([
      cloudDisplayRoom(room.id),
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Show QR" }));
    expect(screen.getByRole("heading", { name: "Room A display QR code" })).toBeTruthy();
  });
});

describe("a room with a link", () => {
  it.each([
    ["succeeds", () => Promise.resolve(), "Copied"],
    ["fails", () => Promise.reject(new Error("denied")), "Copy link"],
  ])("after a clipboard write that %s the button reads %s", async (_case, write, shown) => {
    const writeText = vi.fn(write);
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    roomDisplayLinks.set(room.id, cloudDisplayRoom(room.id));
    renderSection("authenticated");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copy link" })));
    expect(writeText).toHaveBeenCalledWith(cloudDisplayRoom(room.id).observerUrl);
    expect(screen.getByRole("button", { name: shown })).toBeTruthy();
    vi.unstubAllGlobals();
  });

  it("ends the link with End link", () => {
    roomDisplayLinks.set(room.id, cloudDisplayRoom(room.id));
    renderSection("authenticated");
    fireEvent.click(screen.getByRole("button", { name: "End link" }));
    expect(roomDisplayLinks.getLinks()).toEqual([]);
    expect(createButton()).toBeTruthy();
  });
});
