// What a reader library said when it refused a file (a damaged file): its error's message, a
// thrown text as it is, or nothing.
export const readerFailureText = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === "string" ? error : "";
