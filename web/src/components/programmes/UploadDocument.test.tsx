import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAppRouter } from "../../router";
import { getProgrammes, programmeStore } from "../../stores/programmeStore";
import { fileFrom } from "../../test/files";

const FIXTURES = "src/lib/runningOrderImport/fixtures";

// The programme list with the New Programme menu open; `choose` hands a file to its chooser.
async function openMenu() {
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: ["/programmes/"] }),
  });
  render(<RouterProvider router={router} />);
  fireEvent.click(await screen.findByRole("button", { name: "New Programme" }));
  const dialog = await screen.findByRole("dialog", { name: "New Programme" });
  const chooser = dialog.querySelector<HTMLInputElement>('input[type="file"]')!;
  expect(chooser.accept).toBe(".docx,.xlsx,.pdf");
  // As a picked file arrives: in the field's list, then its change event.
  const choose = (file: File) => {
    const transfer = new DataTransfer();
    transfer.items.add(file);
    chooser.files = transfer.files;
    fireEvent.change(chooser);
  };
  return { router, dialog, chooser, choose };
}

// The page environment of the tests has no alert of its own.
const stubAlert = () => {
  const alert = vi.fn();
  vi.stubGlobal("alert", alert);
  return alert;
};

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("Upload Document", () => {
  it("creates the draft, opens its builder, then lists the three warnings in one alert", async () => {
    const create = vi.spyOn(programmeStore, "create");
    const alert = stubAlert();
    const { router, choose } = await openMenu();
    choose(fileFrom(`${FIXTURES}/running-order.xlsx`, "Easter_Sunday.xlsx"));

    await waitFor(() => expect(create).toHaveBeenCalledOnce());
    expect(create.mock.calls[0]![0]).toEqual({
      name: "Easter Sunday",
      date: "",
      startTime: "",
      syncOrganisationId: undefined,
      items: [
        ["Welcome", 300, "Doors open at 9:30"],
        ["Worship", 900, ""],
        ["Sermon", 4500, "11:30"],
        ["Communion", 21_600, "2026-05-03"],
        ["Offering", 300, ""],
        ["Benediction", 300, "All stand"],
      ].map(([title, durationSeconds, notes]) => ({
        title,
        durationSeconds,
        notes,
        pacePolicy: "flexible",
      })),
    });
    const [programme] = getProgrammes();
    expect(programme).toMatchObject({ name: "Easter Sunday", date: "", startTime: "" });
    await waitFor(() =>
      expect(router.state.location.pathname).toBe(`/programmes/${programme!.id}`),
    );
    expect(((await screen.findByLabelText("Programme name")) as HTMLInputElement).value).toBe(
      "Easter Sunday",
    );
    await waitFor(() => expect(alert).toHaveBeenCalledOnce());
    expect(alert).toHaveBeenCalledWith(
      [
        "Programme imported as a draft.",
        "",
        "Please review:",
        "• Row 8 has no title and was not imported.",
        "• Set a duration for “Offering”.",
        "• Set a duration for “Benediction”.",
      ].join("\n"),
    );
  });

  it("shows a failure under the button, creates nothing, and reads the same file again", async () => {
    const alert = stubAlert();
    const { dialog, chooser, choose } = await openMenu();
    const before = getProgrammes();
    const damaged = new File(["PK not a zip"], "service.docx");
    const read = vi.spyOn(damaged, "arrayBuffer");

    choose(new File(["x"], "service.doc"));
    expect((await within(dialog).findByRole("alert")).textContent).toBe(
      "Choose a Word (.docx), Excel (.xlsx), or text-based PDF file.",
    );

    for (const times of [1, 2]) {
      choose(damaged);
      await waitFor(() => expect(read).toHaveBeenCalledTimes(times));
      await waitFor(() =>
        expect(within(dialog).getByRole("alert").textContent).toBe(
          "This file is damaged and cannot be read.",
        ),
      );
      expect(chooser.files).toHaveLength(0);
      expect(within(dialog).getByRole("button", { name: "Upload Document" })).toBeTruthy();
    }
    expect(getProgrammes()).toBe(before);
    expect(alert).not.toHaveBeenCalled();
  });
});
