// Native output windows of the desktop program: one fullscreen window per output, on the
// monitor assigned to it. In a plain browser there are no monitors and no native windows.
import { invoke, isDesktopHost } from "../lib/host";
import {
  targetMonitor,
  toMonitorInfo,
  windowGeometry,
  type HostMonitor,
  type MonitorInfo,
} from "../lib/monitors";

export const OUTPUT_WINDOW_PREFIX = "koravent-output-";
const WINDOW_TITLE = "Koravent — Stage Display";

// A native window as the host names it.
export interface OutputWindow {
  label: string;
}

export const outputWindowLabel = (outputId: string): string =>
  OUTPUT_WINDOW_PREFIX + outputId.toLowerCase().replace(/[^a-z0-9-]/g, "-");

const log = (...parts: unknown[]) => console.info("[Koravent]", ...parts);

export async function listMonitors(): Promise<MonitorInfo[]> {
  if (!isDesktopHost()) return [];
  const monitors = await invoke<HostMonitor[]>("window:available_monitors");
  return monitors.map(toMonitorInfo);
}

const windowLabels = () => invoke<string[]>("window:get_all_windows");

// Resolves with the window at once; the host's answer to the creation (created or error) is
// only logged. Rejects with the missing-monitor text when the assigned monitor is not listed.
export async function openOutputWindow(
  url: string,
  monitorId?: string | null,
  outputId = "stage-display",
): Promise<OutputWindow> {
  const monitors = await listMonitors();
  const label = outputWindowLabel(outputId);
  log("Monitors:", monitors, "output:", outputId, "label:", label);
  if ((await windowLabels()).includes(label)) {
    log("Output window already open, focusing:", label);
    await invoke("window:set_focus", { label });
    return { label };
  }
  const choice = targetMonitor(monitors, monitorId);
  if (!choice.ok) throw choice.error;
  log("Requested monitor:", monitorId ?? null, "target monitor:", choice.target);
  invoke("webview:create_webview_window", {
    label,
    url,
    title: WINDOW_TITLE,
    ...windowGeometry(choice.target),
    resizable: false,
    decorations: false,
    fullscreen: true,
    transparent: true,
    backgroundColor: "#00000000",
  }).then(
    () => log("Output window created:", label),
    (error: unknown) => log("Output window failed:", label, error),
  );
  return { label };
}

export async function closeOutputWindow(outputId = "stage-display"): Promise<void> {
  const label = outputWindowLabel(outputId);
  if (!(await windowLabels()).includes(label)) {
    log("No output window to close:", outputId);
    return;
  }
  log("Closing output window:", outputId);
  await invoke("window:close", { label });
}

// Every output window, the quiz display's too; single failures do not stop the others.
export async function closeAllOutputWindows(): Promise<void> {
  if (!isDesktopHost()) return;
  const labels = (await windowLabels()).filter((label) => label.startsWith(OUTPUT_WINDOW_PREFIX));
  await Promise.allSettled(labels.map((label) => invoke("window:close", { label })));
}

// Under WebDriver (desktop end-to-end tests only) the window functions are reachable from the
// driver's scripts, which cannot import page modules. An operator's program never has this.
declare global {
  interface Window {
    __koraventOutputWindows?: {
      listMonitors: typeof listMonitors;
      openOutputWindow: typeof openOutputWindow;
      closeOutputWindow: typeof closeOutputWindow;
      closeAllOutputWindows: typeof closeAllOutputWindows;
    };
  }
}

if (typeof window !== "undefined" && navigator.webdriver === true && isDesktopHost()) {
  window.__koraventOutputWindows = {
    listMonitors,
    openOutputWindow,
    closeOutputWindow,
    closeAllOutputWindows,
  };
}
