// Signing the real program's window in as a person does: the locked Collaboration entry, its
// dialog's button, then the "Sign in" tab of the account dialog.
import { waitFor } from "./harness.mjs";
import { SHELL_READY } from "./pageScripts.mjs";

export const ACCOUNT_SESSION_KEY = "koravent.account.session.v1";

// In the page: every step waits (bounded) for what it presses. Resolves with null once the
// form was sent, or with what could not be found.
const FILL_SIGN_IN = `
  const [email, password] = arguments;
  const done = arguments[arguments.length - 1];
  const dialogNamed = (name) => [...document.querySelectorAll('[role="dialog"]')].find(
    (dialog) => document.getElementById(dialog.getAttribute("aria-labelledby"))?.textContent === name);
  const buttonIn = (root, text, role) => root && [...root.querySelectorAll("button")].find(
    (button) => button.textContent.trim() === text && !button.disabled &&
      (button.getAttribute("role") ?? "button") === role);
  const until = async (find, what) => {
    for (let tries = 0; tries < 200; tries += 1) {
      const found = find();
      if (found) return found;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error(what);
  };
  const type = (input, value) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  };
  (async () => {
    const entry = await until(() => document.querySelector(
      'nav[aria-label="Main"] button[title$="to use Collaboration"]'), "the locked Collaboration entry");
    entry.click();
    const locked = await until(() => dialogNamed("Collaboration is locked"), "the locked dialog");
    (buttonIn(locked, "Sign in", "button") ?? buttonIn(locked, "Return to account", "button")).click();
    const account = await until(() => dialogNamed("Connect your account"), "the account dialog");
    buttonIn(account, "Sign in", "tab").click();
    await until(() => buttonIn(account, "Sign in", "button"), "the sign-in form");
    type(account.querySelector('input[type="email"]'), email);
    type(account.querySelector('input[type="password"]'), password);
    await until(() => account.querySelector('input[type="password"]').value === password, "the typed password");
    buttonIn(account, "Sign in", "button").click();
  })().then(() => done(null), (error) => done(error.message));`;

// True while the sidebar's Collaboration entry is a link, as for a signed-in window.
export const COLLABORATION_OPEN = `
  return document.querySelector('nav[aria-label="Main"] a[href="/collaboration"]') !== null;`;

// Signs the window in through the dialog and waits until Collaboration opens to it.
export async function signInThroughDialog(app, { email, password }) {
  await waitFor(() => app.execute(SHELL_READY), { timeoutMs: 20_000, what: "the shell" });
  const missing = await app.executeAsync(FILL_SIGN_IN, [email, password], 30_000);
  if (missing !== null) throw new Error(`signing in through the dialog: no ${missing}`);
  await waitFor(() => app.execute(COLLABORATION_OPEN), {
    timeoutMs: 20_000,
    what: "Collaboration to open after signing in",
  });
}
