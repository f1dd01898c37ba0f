import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { createAppRouter } from "../../router";

vi.mock("../../stores/accountClient", async (importOriginal) =>
  (await import("../../test/account")).confirmingAccountClient(await importOriginal()),
);

afterEach(cleanup);

it.each([
  ["backup", ["Back up or move Koravent data", "Why should I create a backup?"], false],
  [" QUIZ ", ["Create and operate a quiz", "How do I fix a wrongly awarded quiz point?"], false],
  ["zzzz", [], true],
])("searching %j", async (query, shown, nothing) => {
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: ["/help"] }) });
  render(<RouterProvider router={router} />);
  const search = await screen.findByPlaceholderText(
    "Search help, for example ‘quiz’, ‘screen’ or ‘backup’",
  );
  fireEvent.change(search, { target: { value: query } });
  for (const text of shown) expect(screen.getByText(text)).toBeTruthy();
  expect(screen.queryByText("No guide matched that search") !== null).toBe(nothing);
  expect(
    screen.queryByText("Try a shorter word or browse the feature names in the sidebar.") !== null,
  ).toBe(nothing);
  expect(screen.queryByRole("heading", { name: "Feature guides" }) === null).toBe(nothing);
});
