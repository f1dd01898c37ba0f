// What the computer's locale says about time: its zone and whether clocks read 12 or 24 hours.

export type TimeFormat = "12h" | "24h";

export function detectTimeZone(): string {
  try {
    return new Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

export function detectTimeFormat(): TimeFormat {
  try {
    const { hour12 } = new Intl.DateTimeFormat(undefined, { hour: "numeric" }).resolvedOptions();
    if (typeof hour12 === "boolean") return hour12 ? "12h" : "24h";
    const onePm = new Date(2020, 0, 1, 13, 0).toLocaleTimeString();
    return /am|pm/i.test(onePm) ? "12h" : "24h";
  } catch {
    return "24h";
  }
}
