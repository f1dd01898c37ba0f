// The ProPresenter bridge: one GET to ProPresenter's HTTP API, through the desktop host's
// `propresenter_request` or, in a plain browser, directly. Web-side failures are Error objects;
// a refusal of the native command stays the plain text it arrived as, so a page can tell them
// apart.
import type { AppSettings } from "../stores/appSettings";
import { ensureSettingsStarted, getSettings } from "../stores/settingsStore";
import { invoke, isDesktopHost } from "./host";

export interface ProPresenterResponse {
  status: number;
  body: unknown;
}

export interface ProPresenterMacro {
  id: string;
  name: string;
}

const BROWSER_TIMEOUT_MS = 4000;

function currentSettings() {
  // A window that never opened a settings page still reads the operator's choices.
  ensureSettingsStarted();
  return getSettings();
}

async function browserRequest(url: string): Promise<ProPresenterResponse> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), BROWSER_TIMEOUT_MS);
  try {
    const response = await fetch(url, { signal: controller.signal });
    let body: unknown = null;
    try {
      body = JSON.parse(await response.text());
    } catch {
      body = null;
    }
    return { status: response.status, body };
  } finally {
    clearTimeout(timer);
  }
}

// Where ProPresenter is, from the settings; checked here so a blank host never reaches the
// native side.
export function proPresenterTarget(
  settings: Pick<AppSettings, "proPresenterHost" | "proPresenterPort">,
): { host: string; port: number } {
  const host = settings.proPresenterHost.trim();
  const port = settings.proPresenterPort;
  if (host === "") throw new Error("Enter the ProPresenter computer address.");
  if (!Number.isInteger(port) || port < 1 || port > 65535) {
    throw new Error("Enter a valid ProPresenter API port.");
  }
  return { host, port };
}

export async function proPresenterRequest(path: string): Promise<ProPresenterResponse> {
  const { host, port } = proPresenterTarget(currentSettings());
  if (isDesktopHost()) {
    return invoke<ProPresenterResponse>("propresenter_request", {
      host,
      port,
      path,
    });
  }
  return browserRequest(`http://${host}:${port}${path}`);
}

function failedStatus(status: number): Error {
  return new Error(`ProPresenter returned HTTP ${status}.`);
}

const isText = (value: unknown): value is string => typeof value === "string";
const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// ProPresenter writes an entry's id as {uuid, name, index}; other versions as a text or
// {string}.
function macroOf(entry: Record<string, unknown>): ProPresenterMacro {
  const rawId = [entry.id, entry.uuid, entry.macroID].find(
    (value) => value !== undefined && value !== null,
  );
  let id = "";
  if (isText(rawId)) id = rawId;
  else if (isRecord(rawId) && isText(rawId.string)) id = rawId.string;
  else if (isRecord(rawId) && isText(rawId.uuid)) id = rawId.uuid;
  let name = "";
  if (isText(entry.name)) name = entry.name;
  else if (isText(entry.macroName)) name = entry.macroName;
  else if (isRecord(entry.id) && isText(entry.id.name)) name = entry.id.name;
  return { id, name };
}

// The macros of a "/v1/macros" answer body, in its order; entries without an id or a name are
// left out.
export function macrosOfBody(body: unknown): ProPresenterMacro[] {
  const list = Array.isArray(body)
    ? body
    : isRecord(body) && Array.isArray(body.macros)
      ? body.macros
      : [];
  return list
    .filter(isRecord)
    .map(macroOf)
    .filter((macro) => macro.id !== "" && macro.name !== "");
}

export async function listProPresenterMacros(): Promise<ProPresenterMacro[]> {
  const response = await proPresenterRequest("/v1/macros");
  if (response.status < 200 || response.status > 299) throw failedStatus(response.status);
  return macrosOfBody(response.body);
}

export async function runProPresenterMacro(macroId: string): Promise<void> {
  if (!currentSettings().proPresenterEnabled || macroId === "") return;
  const response = await proPresenterRequest(`/v1/macro/${encodeURIComponent(macroId)}/trigger`);
  if (response.status < 200 || response.status > 299) throw failedStatus(response.status);
}

// Fire and forget: timing never waits on ProPresenter, and a failed trigger only reaches the
// developer console.
export function triggerProPresenterMacro(macroId: string | undefined): void {
  if (macroId === undefined || macroId === "") return;
  runProPresenterMacro(macroId).catch((reason: unknown) => {
    console.warn("ProPresenter macro trigger failed", reason);
  });
}
