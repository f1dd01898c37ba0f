// The one Node API the tests use to read fixture files; the app's own types stay browser-only.
declare module "node:fs" {
  export function readFileSync(path: string): Uint8Array;
}
