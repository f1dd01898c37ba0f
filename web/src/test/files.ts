// Test support: a file from disk, by its path from the web folder (where the tests run), as the
// page's file field would hand it over.
import { readFileSync } from "node:fs";

export const bytesOf = (path: string): Uint8Array<ArrayBuffer> =>
  new Uint8Array(readFileSync(path));

export const fileFrom = (path: string, name = path.split("/").pop() ?? "file"): File =>
  new File([bytesOf(path)], name);
