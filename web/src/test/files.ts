// Test support: a file from disk as the page's file field would hand it over.
import { readFileSync } from "node:fs";

export const fileFrom = (url: URL, name = url.pathname.split("/").pop() ?? "file"): File =>
  new File([readFileSync(url) as Uint8Array<ArrayBuffer>], name);

export const bytesOf = (url: URL): Uint8Array => readFileSync(url);
