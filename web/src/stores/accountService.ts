// One call to the account service: the public key on every call, the account's bearer token
// where there is one, JSON bodies, and a deadline. A call that gets no answer (the network
// failed, or nothing came within the deadline and it was aborted) fails with an empty message,
// so each page shows its own sentence rather than the browser's error text.
import type { AccountConfig } from "../lib/accountConfig";
import { parseJson } from "../lib/storage";

export const SERVICE_DEADLINE_MS = 15_000;

export interface ServiceRequest {
  method: "GET" | "POST" | "PATCH";
  path: string;
  // Values are encoded here; names are fixed texts.
  query?: Record<string, string>;
  body?: unknown;
  accessToken?: string;
  headers?: Record<string, string>;
}

export interface ServiceAnswer {
  ok: boolean;
  status: number;
  // The parsed JSON body, or undefined when it has none.
  body: unknown;
}

export type AccountService = (request: ServiceRequest) => Promise<ServiceAnswer>;

export interface AccountServiceDeps {
  fetch: typeof fetch;
  config: Pick<AccountConfig, "serviceUrl" | "publicKey">;
}

// The failure of a call that got no answer: no text of its own.
export const noAnswer = (): Error => new Error("");

export function queryText(query: Record<string, string> | undefined): string {
  if (query === undefined) return "";
  const pairs = Object.entries(query).map(
    ([name, value]) => `${name}=${encodeURIComponent(value)}`,
  );
  return pairs.length === 0 ? "" : `?${pairs.join("&")}`;
}

// One JSON call within the deadline. A call that gets no answer fails with noAnswer().
export async function sendJson(
  fetch: typeof globalThis.fetch,
  url: string,
  init: { method: string; headers: Record<string, string>; body?: unknown },
): Promise<ServiceAnswer> {
  const abort = new AbortController();
  const deadline = setTimeout(() => abort.abort(), SERVICE_DEADLINE_MS);
  try {
    const answer = await fetch(url, {
      method: init.method,
      headers: init.headers,
      body: init.body === undefined ? undefined : JSON.stringify(init.body),
      signal: abort.signal,
    });
    const text = await answer.text();
    return { ok: answer.ok, status: answer.status, body: parseJson(text) };
  } catch {
    throw noAnswer();
  } finally {
    clearTimeout(deadline);
  }
}

export function createAccountService(deps: AccountServiceDeps): AccountService {
  return (request) => {
    const headers: Record<string, string> = { apikey: deps.config.publicKey, ...request.headers };
    if (request.accessToken !== undefined) headers.authorization = `Bearer ${request.accessToken}`;
    if (request.body !== undefined) headers["content-type"] = "application/json";
    return sendJson(
      deps.fetch,
      `${deps.config.serviceUrl}${request.path}${queryText(request.query)}`,
      { method: request.method, headers, body: request.body },
    );
  };
}

const messageFields = ["msg", "message", "error_description", "error"];

// The service's own message in a refused answer, else the operation's own sentence.
export function serviceMessage(body: unknown, fallback: string): string {
  if (typeof body !== "object" || body === null) return fallback;
  const fields = body as Record<string, unknown>;
  for (const field of messageFields) {
    const text = fields[field];
    if (typeof text === "string" && text !== "") return text;
  }
  return fallback;
}

// A refused call as the failure its operation gives.
export const refusal = (answer: ServiceAnswer, fallback: string): Error =>
  new Error(serviceMessage(answer.body, fallback));

// Reading answers: a field of an object, as a text or a record.
export const fieldOf = (value: unknown, name: string): unknown =>
  typeof value === "object" && value !== null
    ? (value as Record<string, unknown>)[name]
    : undefined;

export const textOf = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;
