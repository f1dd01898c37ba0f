import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import { tanstackRouter } from "@tanstack/router-plugin/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

const webDir = fileURLToPath(new URL(".", import.meta.url));

// The version text has one source, the top-level CMake project line, so the native host and
// the web interface can never disagree about it.
function readKoraventVersion(): string {
  const cmakeLists = readFileSync(new URL("../CMakeLists.txt", import.meta.url), "utf8");
  const match = /^\s*project\(\s*koravent\s+VERSION\s+(\d+\.\d+\.\d+)\b/m.exec(cmakeLists);
  if (!match?.[1]) {
    throw new Error("CMakeLists.txt has no `project(koravent VERSION x.y.z ...)` line");
  }
  return match[1];
}

// The account service's address and public key, the default relay and the maker's pages are
// build settings: CMake passes them in the environment of the web build step
// (KORAVENT_ACCOUNTS_URL, KORAVENT_ACCOUNTS_PUBLIC_KEY, KORAVENT_RELAY_URL, KORAVENT_TERMS_URL,
// KORAVENT_PRIVACY_URL, KORAVENT_MAKER_SITE_URL).
const accountsUrl = process.env.KORAVENT_ACCOUNTS_URL ?? "http://127.0.0.1:47321";
const accountsPublicKey =
  process.env.KORAVENT_ACCOUNTS_PUBLIC_KEY ??
  "koravent_publishable_Qm7tXw2RzPa5LcHd8JyNvK_3fGsT6bE";
const relayUrl = process.env.KORAVENT_RELAY_URL ?? "http://127.0.0.1:47322";
const termsUrl = process.env.KORAVENT_TERMS_URL ?? "https://koravent.invalid/terms";
const privacyUrl = process.env.KORAVENT_PRIVACY_URL ?? "https://koravent.invalid/privacy";
const makerSiteUrl = process.env.KORAVENT_MAKER_SITE_URL ?? "https://koravent.invalid";

export default defineConfig({
  base: "/",
  define: {
    __KORAVENT_VERSION__: JSON.stringify(readKoraventVersion()),
    __KORAVENT_ACCOUNTS_URL__: JSON.stringify(accountsUrl),
    __KORAVENT_ACCOUNTS_PUBLIC_KEY__: JSON.stringify(accountsPublicKey),
    __KORAVENT_RELAY_URL__: JSON.stringify(relayUrl),
    __KORAVENT_TERMS_URL__: JSON.stringify(termsUrl),
    __KORAVENT_PRIVACY_URL__: JSON.stringify(privacyUrl),
    __KORAVENT_MAKER_SITE_URL__: JSON.stringify(makerSiteUrl),
  },
  plugins: [
    // The router plugin must come before the React plugin so route files are split first.
    tanstackRouter({
      target: "react",
      autoCodeSplitting: true,
      routesDirectory: `${webDir}src/routes`,
      generatedRouteTree: `${webDir}src/routeTree.gen.ts`,
      quoteStyle: "double",
      semicolons: true,
    }),
    react(),
    tailwindcss(),
  ],
  // Module workers, so a worker can load its readers on demand like the page does.
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The desktop webview's policy allows no inline scripts beyond hashed ones and no blob:
    // workers; keeping every asset a real file keeps the hash lists short and exact.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/test/setup.ts"],
    // A generous ceiling: a loaded machine must not turn a slow first page load into a failure.
    testTimeout: 20_000,
    restoreMocks: true,
  },
});
