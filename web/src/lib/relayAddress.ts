// The relay address the page may hand to the host: https anywhere, plain http only on this
// computer. The host checks the same before it connects; checking here first spares a call.
export const INVALID_RELAY_URL = "invalid relay URL";
export const RELAY_NEEDS_HTTPS = "cloud relay URL must use HTTPS";

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

export const isLoopbackHost = (hostname: string) => LOOPBACK_HOSTS.has(hostname);

// The host's refusal text for this address, or null when it may be used.
export function relayUrlRefusal(relayUrl: string): string | null {
  let url: URL;
  try {
    url = new URL(relayUrl.trim());
  } catch {
    return INVALID_RELAY_URL;
  }
  if (url.protocol === "https:") return null;
  if (url.protocol === "http:" && isLoopbackHost(url.hostname)) return null;
  return RELAY_NEEDS_HTTPS;
}
