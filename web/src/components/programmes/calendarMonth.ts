// The days of a month laid out in weeks that start on Monday.
export function monthGrid(year: number, month: number): (string | null)[] {
  const first = new Date(year, month, 1);
  const lead = (first.getDay() + 6) % 7;
  const days = new Date(year, month + 1, 0).getDate();
  const cells: (string | null)[] = Array.from({ length: lead }, () => null);
  for (let day = 1; day <= days; day += 1) cells.push(dateText(year, month, day));
  return cells;
}

export function dateText(year: number, month: number, day: number): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${year}-${pad(month + 1)}-${pad(day)}`;
}

// The 96 quarter hours of a day, 00:00 to 23:45.
export const quarterHours: readonly string[] = Array.from({ length: 96 }, (_, n) => {
  const pad = (v: number) => String(v).padStart(2, "0");
  return `${pad(Math.floor(n / 4))}:${pad((n % 4) * 15)}`;
});
