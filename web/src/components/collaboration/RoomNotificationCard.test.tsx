import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRouter,
} from "@tanstack/react-router";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { bridgeFixture } from "../../test/roomBridgeFixture";
import { teamMessage, timingRequest } from "../../test/roomRequests";
import { mediaInbox } from "../../stores/mediaInbox";
import { RoomNotificationCard } from "./RoomNotificationCard";

let fixture: ReturnType<typeof bridgeFixture>;

function renderCard() {
  const rootRoute = createRootRoute({
    component: () => <RoomNotificationCard bridge={fixture.bridge} />,
  });
  const router = createRouter({
    routeTree: rootRoute,
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  render(<RouterProvider router={router} />);
}

// Real timers: the router renders asynchronously. The bridge's own timers are cancelled at the end.
beforeEach(() => {
  fixture = bridgeFixture(mediaInbox);
});
afterEach(() => {
  cleanup();
  fixture.bridge.dispose();
});

describe("notification card", () => {
  it("shows a timing request and applies it once however often Approve once is pressed", async () => {
    const socket = fixture.connect();
    renderCard();
    act(() => socket.receive({ type: "timing-request", request: timingRequest("card-t") }));
    const card = await screen.findByRole("alert");
    expect(card.textContent).toContain("Timing request");
    expect(card.textContent).toContain("Communication online");
    expect(card.textContent).toContain("pastor requests +5 minutes");

    const approve = screen.getByRole("button", { name: "Approve once" });
    act(() => {
      fireEvent.click(approve);
      fireEvent.click(approve);
    });
    expect(fixture.adjust).toHaveBeenCalledExactlyOnceWith(300);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows the newest message with its dismiss button, reading Reconnecting… while offline", async () => {
    const socket = fixture.connect();
    renderCard();
    act(() => {
      socket.receive({ type: "operational-message", message: teamMessage("card-m") });
      socket.drop();
    });
    const card = await screen.findByRole("alert");
    expect(card.textContent).toContain("New team message");
    expect(card.textContent).toContain("Reconnecting…");
    expect(screen.getByRole("link", { name: "View message" }).getAttribute("href")).toBe(
      "/collaboration#team-communication",
    );
    act(() => fireEvent.click(screen.getByRole("button", { name: "Dismiss notification" })));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
