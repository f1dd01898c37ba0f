// A ready programme as the interface stores it, for the tests that put one into storage and
// run it: named Sunday Service, with no date or time, its items given as [title, seconds].
export function readyProgramme(id, items) {
  return {
    id,
    name: "Sunday Service",
    date: "",
    startTime: "",
    autoStart: false,
    autoStop: false,
    status: "ready",
    createdAt: 1,
    updatedAt: 1,
    items: items.map(([title, durationSeconds], order) => ({
      id: `itm-e2e-${order}`,
      programmeId: id,
      order,
      title,
      durationSeconds,
      notes: "",
      pacePolicy: "flexible",
    })),
  };
}
