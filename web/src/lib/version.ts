// The application's version text, the same value the native host is built with.
export const webUiVersion: string = __KORAVENT_VERSION__;
