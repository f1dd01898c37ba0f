// What an output really shows: its status on the Output Manager and its effective look, whose
// warning colours and ticker follow the operator's settings until the output overrides them.
import type { AppSettings } from "./appSettings";
import type { Output, OutputSettings, OutputStatus } from "./outputsModel";

// `live`: the caller says whether the output's content (main or room timer) is running or in
// overtime.
export function outputStatus(output: Output, live: boolean): OutputStatus {
  if (!output.enabled) return "off";
  if (output.blackout) return "blackout";
  return live ? "live" : "ready";
}

export type OutputLookSettings = Pick<
  AppSettings,
  "colours" | "tickerPosition" | "tickerSpeed" | "messageSize"
>;

export function effectiveOutputSettings(
  output: Output,
  settings?: OutputLookSettings | null,
): OutputSettings {
  const own = output.settings;
  if (!settings) return own;
  const ticker = output.overrides.ticker === true;
  return {
    ...own,
    colours: output.overrides.colours === true ? own.colours : { ...settings.colours },
    tickerPosition: ticker ? own.tickerPosition : settings.tickerPosition,
    tickerSpeed: ticker ? own.tickerSpeed : settings.tickerSpeed,
    messageSize: ticker ? own.messageSize : settings.messageSize,
  };
}

export type TickerLook = Pick<OutputSettings, "tickerPosition" | "tickerSpeed" | "messageSize">;

// What a ticker control sends: the changed field and the other two as the output shows them.
// Any ticker field raises the override for all three, so a field left out would fall back from
// the application settings' value to the output's own, possibly stale, one.
export function tickerChange(look: OutputSettings, change: Partial<TickerLook>): TickerLook {
  return {
    tickerPosition: change.tickerPosition ?? look.tickerPosition,
    tickerSpeed: change.tickerSpeed ?? look.tickerSpeed,
    messageSize: change.messageSize ?? look.messageSize,
  };
}

export const isIdentifying = (output: Output, now: number): boolean =>
  output.identifyUntil !== null && output.identifyUntil > now;
