import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRouter,
} from "@tanstack/react-router";
import { cleanup, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { reorderRequest, teamMessage, timingRequest } from "../../test/roomRequests";
import {
  dismissMessage,
  mediaInbox,
  onInboxDecision,
  receiveMessage,
  receiveReorderRequest,
  receiveTimingRequest,
  resolveReorderRequest,
  resolveTimingRequest,
} from "../../stores/mediaInbox";
import { useRequestBadgeCount } from "../shell/places";
import { LiveRequestPanel } from "./LiveRequestPanel";

function renderPanel() {
  const rootRoute = createRootRoute({ component: LiveRequestPanel });
  const router = createRouter({
    routeTree: rootRoute,
    history: createMemoryHistory({ initialEntries: ["/"] }),
  });
  render(<RouterProvider router={router} />);
  return screen.findByRole("region", { name: "Operator requests and messages" });
}

// The window's one inbox, emptied after each test.
afterEach(() => {
  cleanup();
  const state = mediaInbox.getState();
  state.timingRequests.forEach((request) => resolveTimingRequest(request.id));
  state.reorderRequests.forEach((request) => resolveReorderRequest(request.id));
  state.messages.forEach((message) => dismissMessage(message.id));
});

const APPROVAL_NOTE =
  "Changes happen only after the operator approves. An internet connection is required.";

describe("team requests panel", () => {
  it.each([
    {
      name: "one message only",
      fill: () => receiveMessage(teamMessage("one-m")),
      shown: ["1 item need attention", "Choir is ready"],
      hidden: [APPROVAL_NOTE],
      count: "1",
    },
    {
      name: "five messages",
      fill: () =>
        Array.from({ length: 5 }, (_, index) =>
          receiveMessage(teamMessage(`five-m${index}`, { text: `Message ${index}` })),
        ),
      shown: [
        "5 items need attention",
        "Message 2",
        "Message 3",
        "Message 4",
        "+2 earlier messages in the Request Centre",
      ],
      hidden: ["Message 0", "Message 1", APPROVAL_NOTE],
      count: "5",
    },
    {
      name: "requests of -5 and 0 minutes",
      fill: () => {
        receiveTimingRequest(timingRequest("minus-t", { adjustmentMs: -300_000 }));
        receiveTimingRequest(timingRequest("zero-t", { adjustmentMs: 0, type: "wrap-up" }));
      },
      shown: ["pastor: -5 minutes", "pastor: +0 minutes", APPROVAL_NOTE],
      hidden: [],
      count: "2",
    },
    {
      name: "nothing held",
      fill: () => {},
      shown: [
        "Nothing waiting",
        "New messages and approval requests will appear here while you operate the timer.",
      ],
      hidden: [APPROVAL_NOTE],
      count: null,
    },
  ])("$name", async ({ fill, shown, hidden, count }) => {
    fill();
    const panel = await renderPanel();
    const text = panel.textContent ?? "";
    shown.forEach((expected) => expect(text).toContain(expected));
    hidden.forEach((unexpected) => expect(text).not.toContain(unexpected));
    expect(within(panel).queryByTestId("request-count")?.textContent ?? null).toBe(count);
    expect(
      within(panel).getByRole("link", { name: "Open full Request Centre" }).getAttribute("href"),
    ).toBe("/collaboration#media-request-centre");
  });

  it("asks for decisions and changes nothing itself; Done dismisses a message", async () => {
    const decisions = vi.fn();
    const stop = onInboxDecision(decisions);
    receiveTimingRequest(timingRequest("ask-t"));
    receiveReorderRequest(reorderRequest("ask-r"));
    receiveMessage(teamMessage("ask-m"));
    const panel = await renderPanel();
    expect(panel.textContent).toContain("protocol proposes a new order");

    const [approveTiming, approveReorder] = within(panel).getAllByRole("button", {
      name: "Approve",
    });
    const [, declineReorder] = within(panel).getAllByRole("button", { name: "Decline" });
    fireEvent.click(approveTiming!);
    fireEvent.click(approveReorder!);
    fireEvent.click(declineReorder!);
    fireEvent.click(within(panel).getByRole("button", { name: "Done" }));
    stop();

    expect(decisions.mock.calls.map(([decision]) => decision)).toEqual([
      { kind: "timing", requestId: "ask-t", decision: "approve" },
      { kind: "reorder", requestId: "ask-r", decision: "approve" },
      { kind: "reorder", requestId: "ask-r", decision: "decline" },
    ]);
    const state = mediaInbox.getState();
    expect([
      state.timingRequests.length,
      state.reorderRequests.length,
      state.messages.length,
    ]).toEqual([1, 1, 0]);
  });
});

describe("request badge", () => {
  it("counts one message and two requests as 3", () => {
    receiveMessage(teamMessage("badge-m"));
    receiveTimingRequest(timingRequest("badge-t"));
    receiveReorderRequest(reorderRequest("badge-r"));
    const { result } = renderHook(() => useRequestBadgeCount());
    expect(result.current).toBe(3);
  });
});
