import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createAppRouter } from "../../router";
import { liveSessionStore } from "../../stores/liveSessionStore";
import { addDays, getProgramme, programmeStore, todayDate } from "../../stores/programmeStore";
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
