// Test support: an account client against a real account service, with its clock in the
// test's hand, every call recorded, and one call's real answer held back until released.
import { expect } from "vitest";
import {
  accountsPublicKey,
  signUpAccount,
  type Services,
} from "../../../e2e/lib/accountServices.mjs";
import { accountConfigFrom } from "../lib/accountConfig";
import { createAccountClient, type AccountClient } from "../stores/accountClient";
import {
  ACCOUNT_CHANGED_EVENT,
  ACCOUNT_SESSION_KEY,
  writeAccountSession,
} from "../stores/accountSession";

export interface HeldCall {
  // Resolves once the held call's answer has arrived (and is being held).
  reached: Promise<void>;
  release(): void;
}

export interface ClientKit {
  client: AccountClient;
  // "METHOD /path" of every call made, in order.
  calls: string[];
  now: number;
  // Holds the next call whose "METHOD /path" is `call`: its real answer until released, or with
  // `before`, the call itself (it then goes out with its own signal, aborted or not).
  hold(call: string, where?: "before" | "after"): HeldCall;
}

export const TEST_PASSWORD = "correct horse battery";
export const RESET_PAGE = "https://maker.example/account/reset-password";

export function clientFor(
  services: Pick<Services, "accounts">,
  options: {
    isMainWindow?: boolean;
    underRefreshLock?: <T>(work: () => Promise<T>) => Promise<T>;
    serviceUrl?: string;
  } = {},
): ClientKit {
  const realFetch = globalThis.fetch.bind(globalThis);
  const holds: {
    call: string;
    where: "before" | "after";
    reached: () => void;
    gate: Promise<void>;
  }[] = [];
  const kit: ClientKit = {
    calls: [],
    now: Date.now(),
    hold(call, where = "after") {
      let reached!: () => void;
      let release!: () => void;
      const reachedPromise = new Promise<void>((resolve) => (reached = resolve));
      const gate = new Promise<void>((resolve) => (release = resolve));
      holds.push({ call, where, reached, gate });
      return { reached: reachedPromise, release };
    },
    client: undefined as unknown as AccountClient,
  };
  const fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = new URL(String(input));
    const call = `${init?.method ?? "GET"} ${url.pathname}`;
    kit.calls.push(call);
    const index = holds.findIndex((entry) => entry.call === call);
    const held = index >= 0 ? holds.splice(index, 1)[0] : undefined;
    const waitHere = async (where: "before" | "after") => {
      if (held?.where !== where) return;
      held.reached();
      await held.gate;
    };
    await waitHere("before");
    const answer = await realFetch(input, init);
    await waitHere("after");
    return answer;
  };
  kit.client = createAccountClient({
    fetch,
    now: () => kit.now,
    config: accountConfigFrom({
      serviceUrl: options.serviceUrl ?? services.accounts,
      publicKey: accountsPublicKey(),
      termsUrl: "https://maker.example/terms",
      privacyUrl: "https://maker.example/privacy",
      makerSiteUrl: "https://maker.example/",
    }),
    isMainWindow: () => options.isMainWindow ?? true,
    underRefreshLock: options.underRefreshLock ?? ((work) => work()),
  });
  return kit;
}

// A fresh account signed in through a new client, its stored session then set to expire
// `expiresInMs` after the client's now; the calls of the sign-in are forgotten.
export async function signedInClient(
  services: Services,
  expiresInMs: number,
  options?: Parameters<typeof clientFor>[1],
) {
  const account = await signUpAccount(services, { password: TEST_PASSWORD });
  const kit = clientFor(services, options);
  const session = await kit.client.signIn({ email: account.email, password: TEST_PASSWORD });
  const stored = { ...session, expiresAt: kit.now + expiresInMs };
  writeAccountSession(stored);
  kit.calls.length = 0;
  return { account, kit, stored };
}

// Counts "koravent:account-changed" until stopped.
export function watchAccountEvents() {
  const seen = { count: 0 };
  const listener = () => (seen.count += 1);
  window.addEventListener(ACCOUNT_CHANGED_EVENT, listener);
  return { seen, stop: () => window.removeEventListener(ACCOUNT_CHANGED_EVENT, listener) };
}

// A sign-out by the service's refusal: the check gives none, the session key goes with one
// "koravent:account-changed", and the operator's other data stays.
export async function expectSignedOutBy(check: () => Promise<unknown>) {
  const programmesKey = "koravent.programmes.v1";
  localStorage.setItem(programmesKey, "[]");
  const events = watchAccountEvents();
  const result = await check();
  events.stop();
  expect(result).toBeNull();
  expect(events.seen.count).toBe(1);
  expect(localStorage.getItem(ACCOUNT_SESSION_KEY)).toBeNull();
  expect(localStorage.getItem(programmesKey)).toBe("[]");
}
