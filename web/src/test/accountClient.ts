// Test support: an account client against a real account service, with its clock in the
// test's hand, every call recorded, and one call's real answer held back until released.
import { accountsPublicKey, type Services } from "../../../e2e/lib/accountServices.mjs";
import { accountConfigFrom } from "../lib/accountConfig";
import { createAccountClient, type AccountClient } from "../stores/accountClient";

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
