// Which links a QR code may carry: secure ones, plain ones on this computer, and the plain
// links of the desktop's own local room, which phones on the same network open.
export const INVALID_SHARE_LINK =
  "This sharing link is invalid. Close this window and create a new secure link.";

// `localRoomAddress` is the running local room's address; it lets that room's own host and
// port through on plain http.
export function acceptedShareLink(link: string, localRoomAddress?: string): string | null {
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return null;
  }
  if (url.protocol === "https:") return url.href;
  if (url.protocol !== "http:") return null;
  if (url.hostname === "127.0.0.1" || url.hostname === "localhost") return url.href;
  return localRoomAddress !== undefined && sameHttpOrigin(url, localRoomAddress) ? url.href : null;
}

function sameHttpOrigin(url: URL, address: string): boolean {
  try {
    const room = new URL(address.trim());
    return room.protocol === "http:" && room.host === url.host;
  } catch {
    return false;
  }
}
