// What the team section shows after each action, and whether the list loads again.
import { describe, expect, it } from "vitest";
import { inviteResult, listFailureText, removalResult, roleChangeResult } from "./teamResults";

const EMAIL = "ann@example.com";
// A call that got no answer fails without a message of its own.
const unanswered = new Error("");

describe("the result of an action", () => {
  it.each([
    [
      "an invitation sent",
      inviteResult(EMAIL),
      `Invitation emailed to ${EMAIL}. They can sign in with that email and accept it in Settings.`,
      "",
      true,
    ],
    [
      "an invitation the relay saved but could not mail",
      inviteResult(EMAIL, new Error("Invitation saved, but the email could not be sent.")),
      "",
      "Invitation saved, but the email could not be sent.",
      true,
    ],
    [
      "an invitation refused",
      inviteResult(EMAIL, new Error("This person is already a member of this workspace.")),
      "",
      "This person is already a member of this workspace.",
      false,
    ],
    [
      "an invitation that got no answer",
      inviteResult(EMAIL, unanswered),
      "",
      "The invitation could not be saved.",
      false,
    ],
    [
      "an invitation failed with no error object",
      inviteResult(EMAIL, "refused"),
      "",
      "The invitation could not be saved.",
      false,
    ],
    [
      "a member's role changed",
      roleChangeResult(EMAIL, "operator", false),
      `${EMAIL} is now operator.`,
      "",
      true,
    ],
    [
      "a pending entry's role changed",
      roleChangeResult(EMAIL, "planner", true),
      `${EMAIL} is now planner. The invitation email was resent.`,
      "",
      true,
    ],
    [
      "a role change refused",
      roleChangeResult(EMAIL, "admin", false, new Error("Choose a valid role.")),
      "",
      "Choose a valid role.",
      false,
    ],
    [
      "a pending entry's role change that got no answer",
      roleChangeResult(EMAIL, "viewer", true, unanswered),
      "",
      "The role could not be changed.",
      false,
    ],
    ["a member removed", removalResult(false), "Team access removed.", "", true],
    ["an invitation cancelled", removalResult(true), "Invitation cancelled.", "", true],
    [
      "a removal that got no answer",
      removalResult(false, unanswered),
      "",
      "Access could not be removed.",
      false,
    ],
  ])("%s", (_case, result, notice, error, reload) => {
    expect(result).toEqual({ notice, error, reload });
  });

  it.each([
    [
      new Error("You are not a member of this workspace."),
      "You are not a member of this workspace.",
    ],
    [unanswered, "The team could not be loaded."],
  ])("a list that failed with %o shows %j", (failure, text) => {
    expect(listFailureText(failure)).toBe(text);
  });
});
