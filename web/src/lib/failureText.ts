// The text a page shows for a failure: the message of an error object, else its own sentence
// (native refusals arrive as plain texts and so always get the sentence).
export const failureText = (failure: unknown, otherwise: string): string =>
  failure instanceof Error ? failure.message : otherwise;

// The same, but a failure whose message is empty (no answer at all) also gets the sentence, so
// the browser's own error text never shows.
export const shownFailure = (failure: unknown, fallback: string): string =>
  failureText(failure, "") || fallback;

// What a failure of the account service without a message of its own reads as.
export const ACCOUNT_UNAVAILABLE = "Account service temporarily unavailable.";

// A cloud action's failure as the page shows it: a native refusal's text, the account client's
// message, or ACCOUNT_UNAVAILABLE when the service gave no answer at all.
export function cloudFailureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return ACCOUNT_UNAVAILABLE;
}
