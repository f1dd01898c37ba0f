// The account as a person meets it in a plain browser: the locked Collaboration entry, the
// account dialog, and the session the window keeps in local storage.
import { waitFor } from "./harness.mjs";

export const ACCOUNT_SESSION_KEY = "koravent.account.session.v1";
export const GUEST_SESSION_KEY = "koravent.account.guest-session";
export const PROGRAMMES_KEY = "koravent.programmes.v1";

const nav = (page) => page.getByRole("navigation", { name: "Main" });

// What the sidebar offers for Collaboration: "open" for the link, else the locked entry's
// title ("Sign in to use Collaboration" or "Return to your account to use Collaboration"). Read
// in one go, since the entry changes as the window's account does.
export function collaborationEntry(page) {
  return page.evaluate(() => {
    const sidebar = document.querySelector('nav[aria-label="Main"]');
    if (sidebar?.querySelector('a[href="/collaboration"]')) return "open";
    const locked = sidebar?.querySelector('button[title$="to use Collaboration"]');
    return locked ? locked.getAttribute("title") : "absent";
  });
}

export function waitForCollaborationEntry(page, expected) {
  return waitFor(async () => (await collaborationEntry(page)) === expected, {
    timeoutMs: 15_000,
    what: `the Collaboration entry to be "${expected}"`,
  });
}

// Opens the account dialog the way a guest does: the locked entry, then its dialog's button.
export async function openAccountDialog(page) {
  await nav(page).locator('button[title$="to use Collaboration"]').click();
  const locked = page.getByRole("dialog", { name: "Collaboration is locked" });
  await locked.getByRole("button", { name: /^(Sign in|Return to account)$/ }).click();
  const dialog = page.getByRole("dialog", { name: "Connect your account" });
  await dialog.waitFor({ timeout: 5_000 });
  return dialog;
}

// Fills the dialog's form on a tab ("Sign up" or "Sign in") and presses its main button.
export async function submitAccountForm(dialog, { tab, email, password, consent = false }) {
  await dialog.getByRole("tab", { name: tab }).click();
  await dialog.getByLabel("Email", { exact: true }).fill(email);
  await dialog.getByLabel("Password", { exact: true }).fill(password);
  if (consent) await dialog.getByRole("checkbox").check();
  const button = tab === "Sign up" ? "Create account" : "Sign in";
  await dialog.getByRole("button", { name: button, exact: true }).click();
}

export function storedValue(page, key) {
  return page.evaluate((name) => localStorage.getItem(name), key);
}

export async function storedSession(page) {
  return JSON.parse((await storedValue(page, ACCOUNT_SESSION_KEY)) ?? "null");
}

export function guestFlag(page) {
  return page.evaluate((name) => sessionStorage.getItem(name), GUEST_SESSION_KEY);
}

// Whether the programme list shows exactly these names (in any order).
export async function listsProgrammes(page, expected) {
  const cards = page.getByTestId("programme-card").locator("h2");
  const names = JSON.stringify((await cards.allTextContents()).sort());
  return names === JSON.stringify([...expected].sort());
}

// Waits until the programme list shows exactly these names (in any order); `timeoutMs` as
// `waitFor` takes it.
export function waitForListedProgrammes(page, expected, { timeoutMs } = {}) {
  return waitFor(() => listsProgrammes(page, expected), {
    timeoutMs,
    what: `the programme list to show ${JSON.stringify([...expected].sort())}`,
  });
}

// The stored session of an account signed up through the service's API.
export function sessionOf(account, { expiresAt, organisationName = "My workspace" }) {
  return {
    accessToken: account.accessToken,
    refreshToken: account.refreshToken,
    expiresAt,
    email: account.email,
    organisationName,
    userId: account.userId,
    organisationId: account.organisationId,
    role: account.role,
  };
}

// Lets the page finish what it does with an answer it already has: its promise callbacks, a
// frame drawn, and a task after it.
export function pageSettles(page) {
  return page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))),
  );
}
