import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HOST_DEVICE_ID_KEY } from "../../lib/room";
import { createAppRouter } from "../../router";
import { storeAccount } from "../../test/account";
import { stubDesktopHost } from "../../test/desktopHost";
import { fakeSockets, localRoom } from "../../test/fakeSocket";

vi.mock("../../stores/accountClient", async (importOriginal) =>
  (await import("../../test/account")).confirmingAccountClient(await importOriginal()),
);

const OWN_DEVICE = "3b9e1c52-8d47-4a6f-b210-9c8d7e6f5a43";
const devices = [
  { deviceId: "11111111-aaaa-4bbb-8ccc-000000000001", role: "pastor", lastSeenAtMs: 1_000 },
  { deviceId: OWN_DEVICE, role: "media", lastSeenAtMs: 3_000 },
  { deviceId: "22222222-aaaa-4bbb-8ccc-000000000002", role: "protocol", lastSeenAtMs: 2_000 },
];

async function openPage(answers: Record<string, unknown>) {
  const invoke = stubDesktopHost(async (command) => answers[command] ?? null);
  render(
    <RouterProvider
      router={createAppRouter({
        history: createMemoryHistory({ initialEntries: ["/collaboration"] }),
      })}
    />,
  );
  await screen.findByRole("heading", { name: "Collaboration" });
  return invoke;
}

const main = () => within(screen.getByRole("main"));
const commandsOf = (invoke: ReturnType<typeof stubDesktopHost>) =>
  invoke.mock.calls.map(([command]) => command);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  sessionStorage.setItem(HOST_DEVICE_ID_KEY, OWN_DEVICE);
  storeAccount("org-1", "operator");
  const sockets = fakeSockets();
  vi.stubGlobal(
    "WebSocket",
    vi.fn(function (url: string) {
      return sockets.open(url);
    }),
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("collaboration page", () => {
  it("shows a running local room with its PIN, five links and devices newest first", async () => {
    const invoke = await openPage({
      get_collaboration_room: localRoom,
      list_collaboration_devices: devices,
    });
    expect(await main().findByText("482913")).toBeTruthy();
    expect(main().getByText("Session PIN")).toBeTruthy();
    expect(main().getByText(`Host: ${localRoom.localAddress}`)).toBeTruthy();
    expect(main().getAllByTestId("role-link")).toHaveLength(5);
    expect(main().getByText(`${localRoom.observerUrl}?view=quiz`)).toBeTruthy();

    const shown = await main().findAllByTestId("room-device");
    expect(shown.map((row) => row.textContent?.slice(0, 5))).toEqual(["media", "proto", "pasto"]);
    expect(within(shown[0]!).getByText("This host")).toBeTruthy();
    expect(within(shown[0]!).queryByRole("button", { name: "Revoke" })).toBeNull();
    expect(within(shown[1]!).getByRole("button", { name: "Revoke" })).toBeTruthy();
    expect(commandsOf(invoke)).not.toContain("start_collaboration_room");
  });

  it("in cloud mode with an empty relay field asks for the address and calls nothing", async () => {
    const invoke = await openPage({});
    const field = await main().findByLabelText("Secure relay URL");
    fireEvent.change(field, { target: { value: "  " } });
    fireEvent.click(main().getByRole("button", { name: "Start collaboration" }));
    expect(await main().findByText("Enter the HTTPS address of your Koravent relay.")).toBeTruthy();
    // The shell asks the host its own questions; no room command but the look-up went out.
    const roomCommands = commandsOf(invoke).filter((command) => command.includes("collaboration"));
    expect(roomCommands.filter((command) => command !== "get_collaboration_room")).toEqual([]);
  });

  it("draws the local room's own links as QR codes", async () => {
    await openPage({ get_collaboration_room: localRoom });
    fireEvent.click(await main().findByRole("button", { name: "Show Quiz Coordinator QR code" }));
    expect(await screen.findByRole("img", { name: "Quiz Coordinator QR code" })).toBeTruthy();
  });
});
