// The Collaboration page of the real program as the operator uses it: opened from the sidebar,
// a room started in a network mode, its sections read and its buttons pressed.
import { after, before } from "node:test";

import { sharedServices, signUpAccount } from "../lib/accountServices.mjs";
import { signInThroughDialog } from "./accountDialog.mjs";
import { useRunningProgram, waitFor } from "./harness.mjs";
import { CLICK, MAIN_TEXT, OPEN_FROM_SIDEBAR, PATHNAME, SHELL_READY } from "./pageScripts.mjs";
import { openPhones } from "./phoneBrowser.mjs";

export const REQUEST_CENTRE = "#media-request-centre";
export const ROLE_LINKS = "#quiz-coordinator-links";
export const TEAM_CHAT = "#team-communication";

// The role links' labels in the order the page offers them.
export const ROLE_LABELS = [
  "Event Lead",
  "Coordinator",
  "Operator",
  "Audience Display",
  "Quiz Coordinator",
];

export const SECTION_TEXT = `return document.querySelector(arguments[0])?.textContent ?? "";`;

// The links a section shows as text, in order: every innermost element that holds only a link.
export const SHOWN_LINKS = `
  const section = document.querySelector(arguments[0]);
  return [...(section?.querySelectorAll("*") ?? [])]
    .filter((element) => element.children.length === 0)
    .map((element) => element.textContent.trim())
    .filter((text) => /^(https?|wss?):\\/\\/\\S+$/.test(text));`;

// Presses the network mode's choice, whatever control draws it (a button, a radio or its label).
const CHOOSE_MODE = `
  const [label] = arguments;
  const candidates = document.querySelectorAll('main button, main [role="radio"], main label');
  const found = [...candidates].find((element) => element.textContent.trim().startsWith(label));
  if (!found || found.disabled || found.getAttribute("aria-disabled") === "true") return false;
  found.click();
  const radio = found.querySelector('input[type="radio"]') ??
    (found.htmlFor ? document.getElementById(found.htmlFor) : null);
  return radio ? radio.checked : true;`;

// Types into the field with this accessible name (its label, aria-label or placeholder) as a
// person does, so the page's own state takes the value.
const TYPE = `
  const [name, value] = arguments;
  const fields = [...document.querySelectorAll("main input, main textarea")];
  const field = fields.find((candidate) =>
    [...(candidate.labels ?? [])].some((label) => label.textContent.trim() === name) ||
    candidate.getAttribute("aria-label") === name || candidate.placeholder === name);
  if (!field || field.disabled) return false;
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement : HTMLInputElement;
  Object.getOwnPropertyDescriptor(prototype.prototype, "value").set.call(field, value);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  return field.value === value;`;

// The browser's confirmations are answered yes, and their questions are kept.
const RECORD_CONFIRMATIONS = `
  window.__confirmations = [];
  window.confirm = (question) => {
    window.__confirmations.push(question);
    return true;
  };`;

// Presses "Revoke" in the device row that names the id's first characters. A row is the largest
// ancestor of the button that holds no other "Revoke".
const REVOKE_DEVICE = `
  const [prefix] = arguments;
  const revokes = [...document.querySelectorAll("main button")].filter(
    (button) => button.textContent.trim() === "Revoke");
  for (const button of revokes) {
    let row = button;
    while (row.parentElement && revokes.filter((other) => row.parentElement.contains(other)).length === 1)
      row = row.parentElement;
    if (row.textContent.includes(prefix) && !button.disabled) {
      button.click();
      return true;
    }
  }
  return false;`;

// Opens a page through the sidebar, without loading the window again.
export async function openFromSidebar(app, pathname) {
  await waitFor(() => app.execute(SHELL_READY), { timeoutMs: 20_000, what: "the shell" });
  await waitFor(() => app.execute(OPEN_FROM_SIDEBAR, [pathname]), {
    timeoutMs: 20_000,
    what: `the sidebar's entry ${pathname}`,
  });
  await waitFor(async () => (await app.execute(PATHNAME)) === pathname, { what: pathname });
}

export function collaborationPage(app) {
  const mainText = () => app.execute(MAIN_TEXT);
  const page = {
    mainText,
    sectionText: (selector) => app.execute(SECTION_TEXT, [selector]),
    shows: (expected, { within = "main", timeoutMs = 15_000 } = {}) =>
      waitFor(async () => (await app.execute(SECTION_TEXT, [within])).includes(expected), {
        timeoutMs,
        what: `"${expected}" in ${within}`,
      }),
    click: (label, scope = "main", timeoutMs = 15_000) =>
      waitFor(() => app.execute(CLICK, [label, scope]), {
        timeoutMs,
        what: `the button ${label} in ${scope}`,
      }),
    type: (name, value) =>
      waitFor(() => app.execute(TYPE, [name, value]), { what: `typing into ${name}` }),

    // Opens the page through the sidebar's entry, as a signed-in operator does.
    async open() {
      await openFromSidebar(app, "/collaboration");
      await app.execute(RECORD_CONFIRMATIONS);
    },

    // Starts a room in "local" or "cloud" mode (a cloud room on `relayUrl`) and waits until the
    // page shows its PIN line.
    async start(mode, { relayUrl } = {}) {
      await waitFor(
        () => app.execute(CHOOSE_MODE, [mode === "local" ? "Offline fallback" : "Internet"]),
        { what: `the ${mode} network mode` },
      );
      if (relayUrl !== undefined) await page.type("Secure relay URL", relayUrl);
      await page.click("Start collaboration");
      await page.shows(mode === "local" ? "Session PIN" : "Remote room", { timeoutMs: 30_000 });
    },

    async sendChat(text) {
      await page.type("Event message", text);
      await page.click("Send message", TEAM_CHAT);
    },

    // Revokes the listed device whose id starts with the first 8 characters of `deviceId`;
    // answers the question the page asked first.
    async revoke(deviceId) {
      await waitFor(() => app.execute(REVOKE_DEVICE, [deviceId.slice(0, 8)]), {
        what: `the Revoke button of ${deviceId}`,
      });
      return app.execute(`return window.__confirmations.at(-1);`);
    },

    // "End room" in the header, then in the confirmation dialog.
    async end() {
      await page.click("End room", "main");
      await page.shows("End this collaboration room?", { within: '[role="dialog"]' });
      await page.click("End room", '[role="dialog"]');
      await page.shows("Start collaboration");
    },
  };
  return page;
}

// Of the expected [label, link] pairs, those the section's text holds in this order, each
// label followed by its link.
export function roleLinksInOrder(sectionText, expected) {
  const found = [];
  let from = 0;
  for (const [label, link] of expected) {
    const at = sectionText.indexOf(label, from);
    if (at < 0) break;
    const linkAt = sectionText.indexOf(link, at + label.length);
    if (linkAt < 0) break;
    found.push([label, link]);
    from = linkAt + link.length;
  }
  return found;
}

// For a suite: the running program signed in with a new account and showing the Collaboration
// page, and phones for its rooms. The fields are set once the suite's `before` has run; after
// the suite the phones close and any room is stopped.
export function useCollaborationPageWithPhones() {
  const program = useRunningProgram();
  const suite = { app: null, page: null, phones: null };
  before(async () => {
    suite.app = program.app;
    await signInThroughDialog(suite.app, await signUpAccount(sharedServices()));
    suite.page = collaborationPage(suite.app);
    await suite.page.open();
    suite.phones = await openPhones();
  });
  after(async () => {
    await suite.phones?.close();
    await suite.app?.call("stop_collaboration_room").catch(() => {});
  });
  return suite;
}
