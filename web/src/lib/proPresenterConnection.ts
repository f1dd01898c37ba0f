// What the settings page's ProPresenter section holds between clicks: the macros of the last
// successful test, whether it counts as connected, and its two message lines.
import { defaultSettings } from "../stores/appSettings";
import { failureText } from "./failureText";
import type { ProPresenterMacro } from "./propresenter";

export interface ProPresenterMessage {
  text: string;
  error: boolean;
}

export interface ProPresenterConnection {
  macros: readonly ProPresenterMacro[];
  connected: boolean;
  connecting: boolean;
  connectionMessage: ProPresenterMessage | null;
  macroMessage: ProPresenterMessage | null;
}

export type ProPresenterConnectionEvent =
  // The switch, the host or the port changed.
  | { type: "reset" }
  | { type: "connecting" }
  | { type: "connected"; macros: readonly ProPresenterMacro[] }
  | { type: "connection-failed"; reason: unknown }
  | { type: "macro-testing" }
  | { type: "macro-triggered" }
  | { type: "macro-failed"; reason: unknown };

export const disconnected: ProPresenterConnection = {
  macros: [],
  connected: false,
  connecting: false,
  connectionMessage: null,
  macroMessage: null,
};

export function connectedText(count: number): string {
  if (count === 0) return "Connected. No macros have been created in ProPresenter yet.";
  return `Connected. Found ${count} ${count === 1 ? "macro" : "macros"}.`;
}

export function proPresenterConnection(
  state: ProPresenterConnection,
  event: ProPresenterConnectionEvent,
): ProPresenterConnection {
  switch (event.type) {
    case "reset":
      return disconnected;
    case "connecting":
      return { ...state, connecting: true };
    case "connected":
      return {
        ...state,
        macros: event.macros,
        connected: true,
        connecting: false,
        connectionMessage: {
          text: connectedText(event.macros.length),
          error: false,
        },
      };
    case "connection-failed":
      return {
        ...state,
        macros: [],
        connected: false,
        connecting: false,
        connectionMessage: {
          text: failureText(event.reason, "Koravent could not reach ProPresenter on this network."),
          error: true,
        },
      };
    case "macro-testing":
      return { ...state, connectionMessage: null, macroMessage: null };
    case "macro-triggered":
      return {
        ...state,
        macroMessage: { text: "Test macro triggered.", error: false },
      };
    case "macro-failed":
      return {
        ...state,
        macroMessage: {
          text: failureText(event.reason, "The macro could not be triggered."),
          error: true,
        },
      };
    default:
      return event satisfies never;
  }
}

// A picker's options: "No macro", a stored id that the last test did not list, then the macros.
export function macroPickerOptions(
  macros: readonly ProPresenterMacro[],
  saved: string,
): { value: string; label: string }[] {
  const options = [{ value: "", label: "No macro" }];
  if (saved !== "" && !macros.some((macro) => macro.id === saved)) {
    options.push({ value: saved, label: "Saved macro — reconnect to verify" });
  }
  return [...options, ...macros.map((macro) => ({ value: macro.id, label: macro.name }))];
}

// The "API port" field's text as the stored port: the typed number, so the connection test
// checks the port the field shows; the default (50001) when the field is empty or holds no
// number, and for 0, so the page never stores 0.
export function portFromField(text: string): number {
  const port = Number(text);
  return text.trim() === "" || !Number.isFinite(port) || port === 0
    ? defaultSettings().proPresenterPort
    : port;
}
