// Which programmes each tab of the list shows, and in what order.
import type { Programme } from "../../stores/programmeStore";

export const programmeTabs = [
  { id: "upcoming", label: "Upcoming" },
  { id: "drafts", label: "Drafts" },
  { id: "previous", label: "Previous" },
] as const;
export type ProgrammeTab = (typeof programmeTabs)[number]["id"];

function belongsTo(tab: ProgrammeTab, programme: Programme): boolean {
  if (tab === "drafts") return programme.status === "draft";
  if (tab === "previous") return programme.status === "completed";
  return programme.status !== "draft" && programme.status !== "completed";
}

// By date (undated last), then the newest change first.
export function programmesOfTab(
  programmes: readonly Programme[],
  tab: ProgrammeTab,
): Programme[] {
  const dateKey = (programme: Programme) => programme.date || "9999";
  return programmes
    .filter((programme) => belongsTo(tab, programme))
    .sort((a, b) => {
      const byDate = dateKey(a) < dateKey(b) ? -1 : dateKey(a) > dateKey(b) ? 1 : 0;
      return byDate !== 0 ? byDate : b.updatedAt - a.updatedAt;
    });
}
