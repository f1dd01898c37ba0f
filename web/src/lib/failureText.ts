// The text a page shows for a failure: the message of an error object, else its own sentence
// (native refusals arrive as plain texts and so always get the sentence).
export const failureText = (failure: unknown, otherwise: string): string =>
  failure instanceof Error ? failure.message : otherwise;
