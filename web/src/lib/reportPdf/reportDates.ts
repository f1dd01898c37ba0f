// Dates on the report pages, in the page's locale; pdfSafeText later reduces them to ASCII.
const dateTime = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });
const dayMonth = new Intl.DateTimeFormat(undefined, { day: "2-digit", month: "short" });

export const reportDateTime = (ms: number): string => dateTime.format(ms);
export const reportDayMonth = (ms: number): string => dayMonth.format(ms);
