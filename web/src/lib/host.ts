// The one door to the Koravent desktop host. Pages call these functions and never touch the
// injected bridge directly, so the plain-browser fallback lives in one place.

export const DESKTOP_ONLY_REFUSAL = "This action needs the Koravent desktop app.";

function hostBridge(): KoraventHostBridge | undefined {
  if (typeof window === "undefined") return undefined;
  const bridge = window.__KORAVENT_HOST__;
  return typeof bridge === "object" && bridge !== null ? bridge : undefined;
}

// Native refusals are plain texts; anything else that reaches us (an Error from a faulty
// bridge, a value thrown by the shim itself) is turned into text so callers only ever see one.
function refusalText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (typeof reason === "object" && reason !== null && "message" in reason) {
    const { message } = reason;
    if (typeof message === "string" && message !== "") return message;
  }
  return String(reason);
}

export function isDesktopHost(): boolean {
  return hostBridge() !== undefined;
}

// Runs a native command. Rejects with a plain string: the command's refusal text, or
// DESKTOP_ONLY_REFUSAL in a plain browser.
export async function invoke<T>(command: string, args?: object): Promise<T> {
  const bridge = hostBridge();
  if (bridge === undefined) throw DESKTOP_ONLY_REFUSAL;
  try {
    return (await bridge.invoke(command, args)) as T;
  } catch (reason) {
    throw refusalText(reason);
  }
}

// The label of this page's native window, or null in a plain browser.
export function currentWindowLabel(): string | null {
  return hostBridge()?.label ?? null;
}

// Subscribes to an event from the desktop host. In a plain browser no such event ever comes,
// so the subscription is a no-op.
export function listen(event: string, handler: (payload: unknown) => void): () => void {
  const bridge = hostBridge();
  if (bridge === undefined) return () => {};
  return bridge.listen(event, handler);
}
