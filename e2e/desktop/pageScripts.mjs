// Scripts the desktop tests run in the page through the driver.

export const SHELL_READY = `return document.querySelector('nav[aria-label="Main"]') !== null;`;
// Follows the sidebar's entry to this path, as a click on it does (no reload of the page).
export const OPEN_FROM_SIDEBAR = `
  const entry = document.querySelector('nav[aria-label="Main"] a[href="' + arguments[0] + '"]');
  if (!entry) return false;
  entry.click();
  return true;`;
export const PATHNAME = `return location.pathname;`;
export const MAIN_TEXT = `return document.querySelector("main")?.textContent ?? "";`;

// Clicks the enabled button with exactly this text, inside the given part of the page.
export const CLICK = `
  const [text, scope] = arguments;
  const root = document.querySelector(scope);
  const found = root && [...root.querySelectorAll("button")]
    .find((button) => button.textContent.trim() === text && !button.disabled);
  if (!found) return false;
  found.click();
  return true;`;

// Chooses an option of a select by its accessible name and the option's text, as a person would.
export const CHOOSE = `
  const [label, optionText] = arguments;
  const select = document.querySelector('select[aria-label="' + label + '"]');
  if (!select || select.disabled) return false;
  const option = [...select.options].find((entry) => entry.textContent === optionText);
  if (!option) return false;
  const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
  setter.call(select, option.value);
  select.dispatchEvent(new Event("change", { bubbles: true }));
  return true;`;

// One stored value of the page's local storage, parsed; null when absent.
export const STORED = `return JSON.parse(localStorage.getItem(arguments[0]) ?? "null");`;
// The same of its session storage.
export const STORED_IN_SESSION = `return JSON.parse(sessionStorage.getItem(arguments[0]) ?? "null");`;

// The room's requests and messages beside the timer, and the card over every page.
export const REQUEST_PANEL_TEXT = `
  return document.querySelector('section[aria-label="Operator requests and messages"]')
    ?.textContent ?? "";`;
export const ROOM_CARD_TEXT = `
  return [...document.querySelectorAll('[role="alert"]')].map((card) => card.textContent).join("\\n");`;
// The count beside the sidebar's Collaboration entry (after its label); empty when it shows none.
export const REQUEST_BADGE = `
  const entry = document.querySelector('nav[aria-label="Main"] a[href="/collaboration"]');
  return [...(entry?.querySelectorAll(":scope > span") ?? [])]
    .slice(1)
    .map((badge) => badge.textContent)
    .join("");`;
