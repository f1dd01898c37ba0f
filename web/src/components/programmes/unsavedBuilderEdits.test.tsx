import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createAppRouter } from "../../router";
import { liveSessionStore } from "../../stores/liveSessionStore";
import {
  addDays,
  getProgramme,
  getProgrammes,
  programmeStore,
  replaceProgrammes,
  todayDate,
  type Programme,
} from "../../stores/programmeStore";
import { timerStore } from "../../stores/timerStore";

// The builder of a programme set for tomorrow, with one item, open in the main window.
async function openBuilder() {
  const programme = programmeStore.create({
    name: "Sunday Service",
    date: addDays(todayDate(), 1),
    startTime: "10:00",
    items: [{ title: "Welcome", durationSeconds: 300 }],
  });
  const router = createAppRouter({
    history: createMemoryHistory({ initialEntries: [`/programmes/${programme.id}`] }),
  });
  render(<RouterProvider router={router} />);
  const name = (await screen.findByLabelText("Programme name")) as HTMLInputElement;
  return { id: programme.id, router, name };
}

const at = (router: ReturnType<typeof createAppRouter>) => router.state.location.pathname;
const headerLink = () => within(screen.getByRole("main")).getByRole("link", { name: "Programmes" });

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  liveSessionStore.endProgramme();
  timerStore.shutdown();
});

describe("leaving the builder inside the program", () => {
  it("asks before unsaved edits are dropped; Keep Editing keeps them, Discard leaves", async () => {
    const { id, router, name } = await openBuilder();
    fireEvent.change(name, { target: { value: "Evening Service" } });
    expect(screen.getByText("Unsaved changes")).toBeTruthy();

    fireEvent.click(headerLink());
    let dialog = await screen.findByRole("dialog", { name: "Discard unsaved changes?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Keep Editing" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(at(router)).toBe(`/programmes/${id}`);
    expect(name.value).toBe("Evening Service");
    expect(screen.getByText("Unsaved changes")).toBeTruthy();

    // The sidebar leads away the same way.
    const sidebar = screen.getByRole("navigation", { name: "Main" });
    fireEvent.click(within(sidebar).getByRole("link", { name: /Home/ }));
    dialog = await screen.findByRole("dialog", { name: "Discard unsaved changes?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Discard" }));
    await waitFor(() => expect(at(router)).toBe("/"));
    expect(getProgramme(id)?.name).toBe("Sunday Service");
  });

  it.each([
    // Saved, then left by the header link.
    {
      when: "after Save Programme",
      button: "Save Programme",
      leave: true,
      to: () => "/programmes",
    },
    // Saved and left in the same click.
    {
      when: "when Launch Programme saves",
      button: "Launch Programme",
      leave: false,
      to: (id: string) => `/programmes/${id}/live`,
    },
  ])("does not ask $when", async ({ button, leave, to }) => {
    const { id, router, name } = await openBuilder();
    fireEvent.change(name, { target: { value: "Evening Service  " } });
    fireEvent.click(screen.getByRole("button", { name: button }));
    if (leave) fireEvent.click(headerLink());
    await waitFor(() => expect(at(router).replace(/\/$/, "")).toBe(to(id)));
    expect(screen.queryByRole("dialog", { name: "Discard unsaved changes?" })).toBeNull();
    expect(getProgramme(id)?.name).toBe("Evening Service");
  });

  it("does not ask without edits", async () => {
    const { router } = await openBuilder();
    fireEvent.click(headerLink());
    await waitFor(() => expect(at(router).replace(/\/$/, "")).toBe("/programmes"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

// A newer copy of the programme arriving as the sync brings it: the whole list replaced.
function changedElsewhere(id: string, patch: Partial<Programme>) {
  act(() =>
    replaceProgrammes(
      getProgrammes().map((programme) =>
        programme.id === id
          ? { ...programme, ...patch, updatedAt: programme.updatedAt + 60_000 }
          : programme,
      ),
    ),
  );
}

describe("the builder over a programme changed elsewhere", () => {
  it("shows the new name without unsaved changes, and Save then writes nothing", async () => {
    const { id, name } = await openBuilder();
    changedElsewhere(id, { name: "Evening Service", autoStart: true });
    expect(name.value).toBe("Evening Service");
    expect(screen.queryByText("Unsaved changes")).toBeNull();

    const before = localStorage.getItem("koravent.programmes.v1");
    fireEvent.click(screen.getByRole("button", { name: "Save Programme" }));
    expect(localStorage.getItem("koravent.programmes.v1")).toBe(before);
    expect(screen.getByText("Saved")).toBeTruthy();
  });

  it("leaves without asking when only the stored copy changed", async () => {
    const { id, router } = await openBuilder();
    changedElsewhere(id, { name: "Evening Service", date: addDays(todayDate(), 2) });
    fireEvent.click(headerLink());
    await waitFor(() => expect(at(router).replace(/\/$/, "")).toBe("/programmes"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(getProgramme(id)?.name).toBe("Evening Service");
  });

  it("keeps the operator's date beside the new name, and saving keeps both", async () => {
    const { id, name } = await openBuilder();
    const date = screen.getByLabelText("Date") as HTMLInputElement;
    const later = addDays(todayDate(), 7);
    fireEvent.change(date, { target: { value: later } });
    changedElsewhere(id, { name: "Evening Service" });
    expect(name.value).toBe("Evening Service");
    expect(date.value).toBe(later);
    expect(screen.getByText("Unsaved changes")).toBeTruthy();

    const renamedAt = getProgramme(id)!.updatedAt;
    fireEvent.click(screen.getByRole("button", { name: "Save Programme" }));
    expect(getProgramme(id)).toMatchObject({ name: "Evening Service", date: later });
    expect(getProgramme(id)!.updatedAt).toBeGreaterThan(renamedAt);
    expect(screen.queryByText("Unsaved changes")).toBeNull();
  });

  it("keeps the operator's name over the new one", async () => {
    const { id, name } = await openBuilder();
    fireEvent.change(name, { target: { value: "Morning Prayer" } });
    changedElsewhere(id, { name: "Evening Service", startTime: "11:15" });
    expect(name.value).toBe("Morning Prayer");
    fireEvent.click(screen.getByRole("button", { name: "Save Programme" }));
    expect(getProgramme(id)).toMatchObject({ name: "Morning Prayer", startTime: "11:15" });
  });

  it.each([
    { button: "Mark as Ready", status: "ready" },
    { button: "Launch Programme", status: "draft" },
  ])("$button keeps the new name when nothing was edited", async ({ button, status }) => {
    const { id } = await openBuilder();
    changedElsewhere(id, { name: "Evening Service" });
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(getProgramme(id)).toMatchObject({ name: "Evening Service", status });
  });
});
