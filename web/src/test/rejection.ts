// Test support: what a promise rejected with, whatever its type (a plain text or an Error).
export async function rejectionOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (reason) {
    return reason;
  }
  throw new Error("expected the promise to reject");
}
