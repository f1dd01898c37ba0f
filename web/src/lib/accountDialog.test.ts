import { describe, expect, it } from "vitest";
import type { AccountSession } from "../stores/accountSession";
import { createAccountDialog, type AccountTab } from "./accountDialog";

const session: AccountSession = {
  accessToken: "access",
  refreshToken: "refresh",
  expiresAt: 0,
  email: "a@b.co",
  organisationName: "My workspace",
};

// Each step the dialog takes, in order, so a test sees what ran before what.
type Call = "signIn" | "signUp" | "recover";

function dialogWith(
  tab: AccountTab,
  answers: Partial<Record<Call, unknown>> = {},
) {
  const steps: unknown[] = [];
  const answer =
    (name: Call, fallback: unknown) => async (request: unknown) => {
      steps.push([name, request]);
      const given = name in answers ? answers[name] : fallback;
      if (given instanceof Error || typeof given === "string") throw given;
      return given;
    };
  const dialog = createAccountDialog(
    {
      signIn: answer("signIn", session) as never,
      signUp: answer("signUp", {
        session,
        confirmationRequired: false,
      }) as never,
      recoverPassword: answer("recover", undefined) as never,
      beginAttempt: () => steps.push("begin"),
      finishSignIn: () => steps.push("finish"),
      close: () => steps.push("close"),
      timeZone: () => "Europe/Oslo",
    },
    tab,
  );
  return { dialog, steps };
}

describe("submitting the account form", () => {
  it.each<[string, AccountTab, string, string, boolean, string]>([
    [
      "no dot after the at sign",
      "sign-in",
      "a@b",
      "long enough",
      false,
      "Enter a valid email address.",
    ],
    [
      "a space inside",
      "sign-in",
      "a b@c.de",
      "long enough",
      false,
      "Enter a valid email address.",
    ],
    [
      "a comma that makes two addresses",
      "sign-up",
      "a,evil@evil.example",
      "long enough",
      true,
      "Enter a valid email address.",
    ],
    [
      "nothing",
      "sign-up",
      "",
      "long enough",
      true,
      "Enter a valid email address.",
    ],
    [
      "a 7-character password",
      "sign-in",
      "a@b.co",
      "1234567",
      false,
      "Use at least 8 characters for your password.",
    ],
    [
      "no consent on Sign up",
      "sign-up",
      "a@b.co",
      "12345678",
      false,
      "Accept the Terms and Privacy Notice to continue.",
    ],
  ])(
    "refuses %s before anything else happens",
    async (_case, tab, email, password, consent, text) => {
      const { dialog, steps } = dialogWith(tab);
      dialog.setEmail(email);
      dialog.setPassword(password);
      dialog.setConsent(consent);
      await dialog.submit();
      expect(dialog.getState()).toMatchObject({
        error: text,
        info: "",
        busy: false,
      });
      expect(steps).toEqual([]);
    },
  );

  it.each<[AccountTab, unknown[]]>([
    [
      "sign-in",
      [
        "begin",
        ["signIn", { email: "a@b.co", password: "12345678" }],
        "finish",
        "close",
      ],
    ],
    [
      "sign-up",
      [
        "begin",
        [
          "signUp",
          {
            email: "a@b.co",
            password: "12345678",
            organisationName: "My workspace",
            timeZone: "Europe/Oslo",
          },
        ],
        "finish",
        "close",
      ],
    ],
  ])(
    "on %s sends the trimmed lower-case address after ending the rooms",
    async (tab, expected) => {
      const { dialog, steps } = dialogWith(tab);
      dialog.setEmail(" A@B.CO ");
      dialog.setPassword("12345678");
      dialog.setConsent(true);
      const sent = dialog.submit();
      expect(dialog.getState().busy).toBe(true);
      await sent;
      expect(steps).toEqual(expected);
      expect(dialog.getState()).toMatchObject({
        busy: false,
        password: "",
        error: "",
        info: "",
      });
    },
  );

  it.each<[string, AccountTab, Partial<Record<Call, unknown>>, string, string]>(
    [
      [
        "the service's message",
        "sign-in",
        { signIn: new Error("Invalid login credentials") },
        "Invalid login credentials",
        "",
      ],
      [
        "no answer",
        "sign-in",
        { signIn: new Error("") },
        "Account access is unavailable.",
        "",
      ],
      [
        "a native refusal text",
        "sign-up",
        { signUp: "refused" },
        "Account access is unavailable.",
        "",
      ],
      [
        "a sign-up waiting for confirmation",
        "sign-up",
        { signUp: { session: null, confirmationRequired: true } },
        "",
        "Check a@b.co to confirm your email, then return here and sign in.",
      ],
    ],
  )(
    "shows %s and leaves the window a guest",
    async (_case, tab, answers, error, info) => {
      const { dialog, steps } = dialogWith(tab, answers);
      dialog.setEmail("a@b.co");
      dialog.setPassword("12345678");
      dialog.setConsent(true);
      await dialog.submit();
      expect(dialog.getState()).toMatchObject({
        error,
        info,
        busy: false,
        password: "12345678",
      });
      expect(steps).not.toContain("finish");
      expect(steps[0]).toBe("begin");
    },
  );

  it("changing tab clears both lines and the password", async () => {
    const { dialog } = dialogWith("sign-in", {
      signIn: new Error("Invalid login credentials"),
    });
    dialog.setEmail("a@b.co");
    dialog.setPassword("12345678");
    await dialog.submit();
    dialog.setTab("sign-up");
    expect(dialog.getState()).toMatchObject({
      tab: "sign-up",
      email: "a@b.co",
      password: "",
      error: "",
    });
  });
});

describe("Forgot password?", () => {
  it.each<[string, string, unknown, string, string, unknown[]]>([
    ["no address", " ", undefined, "Enter your email first.", "", []],
    [
      "an address",
      " A@B.CO ",
      undefined,
      "",
      "Password reset instructions have been sent. Check your email.",
      [["recover", "a@b.co"]],
    ],
    [
      "a refusal",
      "a@b.co",
      new Error("Too many requests"),
      "Too many requests",
      "",
      [["recover", "a@b.co"]],
    ],
    [
      "no answer",
      "a@b.co",
      new Error(""),
      "Password recovery is unavailable.",
      "",
      [["recover", "a@b.co"]],
    ],
  ])("with %s", async (_case, email, failure, error, info, expected) => {
    const { dialog, steps } = dialogWith(
      "sign-in",
      failure === undefined ? {} : { recover: failure },
    );
    dialog.setEmail(email);
    await dialog.forgotPassword();
    expect(dialog.getState()).toMatchObject({ error, info, busy: false });
    expect(steps).toEqual(expected);
  });
});
