import {
  act,
  cleanup,
  fireEvent,
  render,
  renderHook,
  screen,
  within,
} from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { accountConfig } from "../../lib/accountConfig";
import { GUEST_SESSION_KEY } from "../../lib/guestSession";
import { readAccountSession, writeAccountSession } from "../../stores/accountSession";
import { storeAccount } from "../../test/account";
import { AccountGate } from "./AccountGate";
import { useAccount } from "../../lib/useAccount";

// The client's own behaviour is tested against the real service; here a sign-in waits until
// the test lets it answer.
const held = vi.hoisted(() => ({ release: () => {} }));
vi.mock("../../stores/accountClient", async (importOriginal) => ({
  ...(await import("../../test/account")).confirmingAccountClient(await importOriginal()),
  signIn: ({ email }: { email: string }) =>
    new Promise((resolve) => {
      held.release = () => {
        const session = {
          accessToken: "a",
          refreshToken: "r",
          expiresAt: 0,
          email,
          organisationName: "",
        };
        writeAccountSession(session);
        resolve(session);
      };
    }),
}));

function Page() {
  const account = useAccount();
  return (
    <>
      <p>mode {account.mode}</p>
      <button type="button" onClick={account.showSignIn}>
        Open account
      </button>
    </>
  );
}

function openDialog() {
  render(
    <AccountGate>
      <Page />
    </AccountGate>,
  );
  fireEvent.click(screen.getByRole("button", { name: "Open account" }));
  return screen.getByRole("dialog", { name: "Connect your account" });
}

const selectedTab = (dialog: HTMLElement) =>
  within(within(dialog).getByRole("tablist", { name: "Account access" }))
    .getAllByRole("tab")
    .filter((tab) => tab.getAttribute("aria-selected") === "true")
    .map((tab) => tab.textContent);

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});
afterEach(cleanup);

describe("the account dialog", () => {
  it.each([
    ["no account is remembered", false, "Sign up"],
    ["an account is remembered", true, "Sign in"],
  ])("opens on its tab when %s", async (_case, remembered, tab) => {
    if (remembered) storeAccount("org-a", "owner");
    sessionStorage.setItem(GUEST_SESSION_KEY, "true");
    expect(selectedTab(openDialog())).toEqual([tab]);
  });

  it("shows each tab's texts, the consent with its links and the way out", () => {
    const dialog = openDialog();
    expect(document.activeElement).toBe(within(dialog).getByLabelText("Email"));
    expect(within(dialog).getByRole("heading", { name: "Welcome" })).toBeTruthy();
    expect(within(dialog).getByText("Koravent")).toBeTruthy();
    const texts = [
      "Create an account for cloud features. Your personal workspace is created automatically.",
      "Invited to a team? Use the email that received the invitation, then accept it in Settings.",
      "At least 8 characters.",
      "All local tools work without an account. Sign in for cloud sync, internet displays and teams.",
    ];
    for (const text of texts) expect(within(dialog).getByText(text)).toBeTruthy();
    const consent = within(dialog).getByRole("checkbox").closest("label");
    expect(consent?.textContent).toBe(
      "I accept the Koravent Terms (pilot-2026-09-22) and Privacy Notice (pilot-2026-09-22).",
    );
    const links = within(dialog)
      .getAllByRole("link")
      .map((link) => [
        link.textContent,
        link.getAttribute("href"),
        link.getAttribute("target"),
        link.getAttribute("rel"),
      ]);
    expect(links).toEqual([
      ["Terms", accountConfig.termsUrl, "_blank", "noreferrer"],
      ["Privacy Notice", accountConfig.privacyUrl, "_blank", "noreferrer"],
    ]);
    expect(within(dialog).getByRole("button", { name: "Create account" })).toBeTruthy();
    expect(within(dialog).queryByRole("button", { name: "Forgot password?" })).toBeNull();

    fireEvent.click(within(dialog).getByRole("tab", { name: "Sign in" }));
    expect(within(dialog).getByText("Return to an existing Koravent account.")).toBeTruthy();
    expect(within(dialog).queryByRole("checkbox")).toBeNull();
    expect(within(dialog).getByRole("button", { name: "Forgot password?" })).toBeTruthy();
  });

  it("waits on a sign-in with its buttons disabled, then signs the window in", async () => {
    const dialog = openDialog();
    fireEvent.click(within(dialog).getByRole("tab", { name: "Sign in" }));
    fireEvent.change(within(dialog).getByLabelText("Email"), { target: { value: " A@B.CO " } });
    fireEvent.change(within(dialog).getByLabelText("Password"), {
      target: { value: "12345678" },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Sign in" }));

    const waiting = within(dialog).getByRole("button", { name: "Please wait…" });
    const disabled = ["Please wait…", "Forgot password?", "Continue without an account"].map(
      (name) => (within(dialog).getByRole("button", { name }) as HTMLButtonElement).disabled,
    );
    expect([waiting.tagName, disabled]).toEqual(["BUTTON", [true, true, true]]);
    expect(screen.getByText("mode guest")).toBeTruthy();
    expect(sessionStorage.getItem(GUEST_SESSION_KEY)).toBe("true");

    await act(async () => held.release());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByText("mode authenticated")).toBeTruthy();
    expect(sessionStorage.getItem(GUEST_SESSION_KEY)).toBeNull();
    expect(readAccountSession()?.email).toBe("a@b.co");
  });

  it("shows a refused form's text and stays open", () => {
    const dialog = openDialog();
    fireEvent.change(within(dialog).getByLabelText("Email"), { target: { value: "a@b" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Create account" }));
    expect(within(dialog).getByRole("alert").textContent).toBe("Enter a valid email address.");
  });

  it("continues without an account as a guest that keeps the remembered account", async () => {
    storeAccount("org-a", "owner");
    const dialog = openDialog();
    await act(async () => {});
    expect(screen.getByText("mode authenticated")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Continue without an account" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByText("mode guest")).toBeTruthy();
    expect(sessionStorage.getItem(GUEST_SESSION_KEY)).toBe("true");
    expect(readAccountSession()).not.toBeNull();
  });
});

describe("outside a gate", () => {
  it("a window is a guest with nothing remembered and operations that do nothing", () => {
    storeAccount("org-a", "owner");
    const { result } = renderHook(() => useAccount());
    expect(result.current).toMatchObject({ mode: "guest", rememberedAccount: false });
    result.current.signOut();
    expect(readAccountSession()).not.toBeNull();
  });
});
