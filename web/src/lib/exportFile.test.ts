import { describe, expect, it, vi } from "vitest";
import { downloadFile, fileNameOfPath } from "./exportFile";

describe("fileNameOfPath", () => {
  it.each([
    ["/home/a/Downloads/Koravent-quiz-report.csv", "Koravent-quiz-report.csv"],
    ["C:\\Users\\a\\Downloads\\Koravent-backup (1).json", "Koravent-backup (1).json"],
    ["mixed/path\\name.csv", "name.csv"],
    ["", "fallback.csv"],
    ["/trailing/", "fallback.csv"],
  ])("%s → %s", (path, expected) => expect(fileNameOfPath(path, "fallback.csv")).toBe(expected));
});

describe("downloadFile", () => {
  it("clicks a link with the name and releases the object address 2,000 ms later", () => {
    const create = vi.fn(() => "blob:koravent/1");
    const revoke = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke });
    const clicked: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this.download);
    });
    const scheduled: Array<[() => void, number]> = [];
    downloadFile("Koravent-activity-log.csv", "x", "text/csv;charset=utf-8", (run, ms) =>
      scheduled.push([run, ms]),
    );
    expect(clicked).toEqual(["Koravent-activity-log.csv"]);
    expect(document.querySelector("a[download]")).toBeNull();
    expect(scheduled.map(([, ms]) => ms)).toEqual([2000]);
    expect(revoke).not.toHaveBeenCalled();
    scheduled[0]?.[0]();
    expect(revoke).toHaveBeenCalledWith("blob:koravent/1");
    click.mockRestore();
  });
});
