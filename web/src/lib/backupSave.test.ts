import { beforeEach, describe, expect, it } from "vitest";
import { captureDownloads, stubDesktopHost } from "../test/desktopHost";
import { SAVE_BACKUP_FAILED, saveBackup } from "./backupSave";

describe("saveBackup", () => {
  beforeEach(() => localStorage.clear());

  it("saves into Downloads through the desktop host and names the saved file", async () => {
    localStorage.setItem("koravent.theme.v1", "dark");
    const invoke = stubDesktopHost(async () => "C:\\Users\\a\\Downloads\\Koravent-backup (1).json");
    expect(await saveBackup("3.2.0")).toEqual({
      ok: true,
      status: "Backup saved in Downloads: Koravent-backup (1).json",
    });
    const [command, args] = invoke.mock.calls[0]!;
    expect(command).toBe("save_koravent_backup");
    expect(JSON.parse((args as { content: string }).content).data).toEqual({
      "koravent.theme.v1": "dark",
    });
  });

  it("shows its own sentence for every refusal of the native save", async () => {
    stubDesktopHost(() => Promise.reject("The backup exceeds Koravent's 8 MB safety limit."));
    expect(await saveBackup("3.2.0")).toEqual({ ok: false, error: SAVE_BACKUP_FAILED });
  });

  it("downloads Koravent-backup.json in a plain browser", async () => {
    const downloads = captureDownloads();
    expect(await saveBackup("3.2.0")).toEqual({
      ok: true,
      status: "Koravent-backup.json downloaded.",
    });
    expect(downloads.map(({ name, blob }) => [name, blob.type])).toEqual([
      ["Koravent-backup.json", "application/json"],
    ]);
  });

  it("refuses to download a backup no restore would take", async () => {
    const downloads = captureDownloads();
    localStorage.setItem("koravent.programmes.v1", JSON.stringify(["x".repeat(8_000_000)]));
    expect(await saveBackup("3.2.0")).toEqual({ ok: false, error: SAVE_BACKUP_FAILED });
    expect(downloads).toEqual([]);
  });
});
