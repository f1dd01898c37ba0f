/// <reference types="vite/client" />

// Replaced at build time with the version from the top-level CMakeLists.txt (vite.config.ts).
declare const __KORAVENT_VERSION__: string;

// The default cloud relay address, the CMake setting KORAVENT_RELAY_URL (vite.config.ts).
declare const __KORAVENT_RELAY_URL__: string;

// The account service's base address and public key, the CMake settings KORAVENT_ACCOUNTS_URL
// and KORAVENT_ACCOUNTS_PUBLIC_KEY (vite.config.ts); read through lib/accountConfig.
declare const __KORAVENT_ACCOUNTS_URL__: string;
declare const __KORAVENT_ACCOUNTS_PUBLIC_KEY__: string;

// The maker's Terms and Privacy Notice pages and web site, the CMake settings
// KORAVENT_TERMS_URL, KORAVENT_PRIVACY_URL and KORAVENT_MAKER_SITE_URL (vite.config.ts).
declare const __KORAVENT_TERMS_URL__: string;
declare const __KORAVENT_PRIVACY_URL__: string;
declare const __KORAVENT_MAKER_SITE_URL__: string;
