// What the team section shows after each action, and whether it reloads the list. A failure
// shows its own message where it has one (the service's or the relay's), else the action's
// sentence; a call that got no answer has none.
import { shownFailure } from "./failureText";
import type { WorkspaceRole } from "./workspaceRoles";

export interface TeamActionResult {
  notice: string;
  error: string;
  reload: boolean;
}

// The relay's answer when the invitation was stored but its e-mail could not be sent: the list
// has a new entry even though the call failed.
const SAVED_BUT_NOT_SENT = "Invitation saved,";

const failed = (failure: unknown, fallback: string): TeamActionResult => ({
  notice: "",
  error: shownFailure(failure, fallback),
  reload: false,
});

const succeeded = (notice: string): TeamActionResult => ({ notice, error: "", reload: true });

// `failure` is undefined when the action succeeded.
export function inviteResult(email: string, failure?: unknown): TeamActionResult {
  if (failure === undefined) {
    return succeeded(
      `Invitation emailed to ${email}. They can sign in with that email and accept it in Settings.`,
    );
  }
  const result = failed(failure, "The invitation could not be saved.");
  return { ...result, reload: result.error.startsWith(SAVED_BUT_NOT_SENT) };
}

// A pending entry's role changes by sending its invitation again.
export function roleChangeResult(
  email: string,
  role: WorkspaceRole,
  pending: boolean,
  failure?: unknown,
): TeamActionResult {
  if (failure !== undefined) return failed(failure, "The role could not be changed.");
  return succeeded(
    pending
      ? `${email} is now ${role}. The invitation email was resent.`
      : `${email} is now ${role}.`,
  );
}

export function removalResult(pending: boolean, failure?: unknown): TeamActionResult {
  if (failure !== undefined) return failed(failure, "Access could not be removed.");
  return succeeded(pending ? "Invitation cancelled." : "Team access removed.");
}

export const removalQuestion = (pending: boolean): string =>
  `Are you sure you want to ${pending ? "cancel this invitation" : "remove this person"}?`;

export const listFailureText = (failure: unknown): string =>
  shownFailure(failure, "The team could not be loaded.");
