import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { webUiVersion } from "./lib/version";
import { createAppRouter } from "./router";

function renderAt(path: string) {
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />);
}

afterEach(cleanup);

describe("routes", () => {
  it("shows the product, its line, the version and the coming-update note at /", async () => {
    renderAt("/");
    expect(await screen.findByRole("heading", { name: "Koravent" })).toBeTruthy();
    expect(screen.getByText("Offline stage timing for churches and live events")).toBeTruthy();
    expect(screen.getByText(`Version ${webUiVersion}`)).toBeTruthy();
    expect(screen.getByText(/arrive in a coming update/)).toBeTruthy();
  });

  it.each(["/no-such-page", "/display/extra/segments"])(
    "answers the unknown path %s with the not-found page",
    async (path) => {
      renderAt(path);
      expect(await screen.findByRole("heading", { name: "Page not found" })).toBeTruthy();
      expect(screen.getByRole("link", { name: "Go home" }).getAttribute("href")).toBe("/");
    },
  );
});

describe("webUiVersion", () => {
  it("is the semantic version taken from the CMake project at build time", () => {
    expect(webUiVersion).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
