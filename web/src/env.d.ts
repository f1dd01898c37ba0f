/// <reference types="vite/client" />

// Replaced at build time with the version from the top-level CMakeLists.txt (vite.config.ts).
declare const __KORAVENT_VERSION__: string;
