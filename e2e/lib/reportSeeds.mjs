// Service reports and an activity log to put into a profile's storage before the reports and
// activity pages open, and the CSV texts the pages must export from them.
const DAY = 86_400_000;
const SECOND = 1000;

const item = (id, title, plannedSeconds, actualSeconds, extra = {}) => ({
  id,
  title,
  plannedSeconds,
  allocatedSeconds: plannedSeconds,
  actualSeconds,
  status: actualSeconds === null ? "not-run" : "completed",
  ...extra,
});

// Three events: two minutes late two days ago, half run ten days ago, five minutes early 45
// days ago. Whole minutes back from `now`, so their local dates are easy to name.
export function seededReports(now) {
  const start = (days) => Math.floor((now - days * DAY) / 60_000) * 60_000;
  const morning = start(2);
  const evening = start(10);
  const harvest = start(45);
  const report = (name, actualStart, seconds, items, scheduled = false) => ({
    id: `rep-${name.split(" ")[0].toLowerCase()}`,
    programmeId: `prg-${name.split(" ")[0].toLowerCase()}`,
    programmeName: name,
    scheduledStart: scheduled ? actualStart : null,
    actualStart,
    actualEnd: actualStart + seconds * SECOND,
    createdAt: actualStart + seconds * SECOND,
    items,
  });
  return [
    report("Harvest Festival", harvest, 2400, [item("h1", "Welcome", 2700, 2400)]),
    report("Evening Prayer", evening, 500, [
      item("e1", "Songs", 600, 500, { allocatedSeconds: 540 }),
      item("e2", '"Notices"', 300, null),
    ]),
    report(
      "Morning Service",
      morning,
      2220,
      [item("m1", "=Welcome", 300, 420), item("m2", "Sermon", 1800, 1800)],
      true,
    ),
  ];
}

// The CSV of the last 30 days: Morning Service, then Evening Prayer.
export function lastMonthCsv(reports) {
  const iso = (id) =>
    new Date(reports.find((report) => report.id === id).actualStart).toISOString();
  const morning = iso("rep-morning");
  const evening = iso("rep-evening");
  return [
    '"Event date","Programme","Item","Status","Planned seconds","Approved allocation seconds","Actual seconds","Variance seconds"',
    `"${morning}","Morning Service","'=Welcome","completed","300","300","420","120"`,
    `"${morning}","Morning Service","Sermon","completed","1800","1800","1800","0"`,
    `"${evening}","Evening Prayer","Songs","completed","600","540","500","-100"`,
    `"${evening}","Evening Prayer","""Notices""","not-run","300","300","",""`,
  ].join("\r\n");
}

export function seededActivity(now) {
  const entry = (id, minutesAgo, category, action, detail, actor = "Operator") => ({
    id,
    occurredAt: now - minutesAgo * 60_000,
    category,
    action,
    detail,
    actor,
  });
  return [
    entry("a1", 30, "timer", "Timer started", "20:00 countdown"),
    entry("a2", 20, "programme", "Programme launched", "Morning Service started"),
    entry("a3", 10, "collaboration", "Request approved", "-2 minutes", "Stage Manager"),
  ];
}

// The export of the log filtered to "programme".
export function programmeActivityCsv(entries) {
  const launched = entries.find((entry) => entry.id === "a2");
  return [
    '"Date and time","Category","Action","Detail","Actor"',
    `"${new Date(launched.occurredAt).toISOString()}","programme","Programme launched","Morning Service started","Operator"`,
  ].join("\r\n");
}

export const REPORTS_KEY = "koravent.reports.v1";
export const ACTIVITY_KEY = "koravent.activity.v1";
