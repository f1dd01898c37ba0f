/// <reference types="vite/client" />

// Replaced at build time with the version from the top-level CMakeLists.txt (vite.config.ts).
declare const __KORAVENT_VERSION__: string;

// The default cloud relay address, the CMake setting KORAVENT_RELAY_URL (vite.config.ts).
declare const __KORAVENT_RELAY_URL__: string;
