import {
  RouterProvider,
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
} from "@tanstack/react-router";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ErrorPage } from "./components/ErrorPage";
import { webUiVersion } from "./lib/version";
import { createAppRouter } from "./router";
import { storeAccount } from "./test/account";

vi.mock("./stores/accountClient", async (importOriginal) =>
  (await import("./test/account")).confirmingAccountClient(await importOriginal()),
);

function renderAt(path: string) {
  const router = createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) });
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const operatorPages = [
  ["/", "Koravent Live Event Timer"],
  ["/quick-timer", "Quick Timer Setup — Koravent"],
  ["/live", "Live Timer Control — Koravent"],
  ["/rooms", "Rooms — Koravent"],
  ["/programmes/", "Programmes — Koravent"],
  ["/programmes/p-1", "Programme Builder — Koravent"],
  ["/programmes/p-1/start", "Pre-Live Check — Koravent"],
  ["/programmes/p-1/live", "Live Programme — Koravent"],
  ["/templates/", "Templates — Koravent"],
  ["/templates/t-1", "Template Builder — Koravent"],
  ["/outputs", "Outputs — Koravent Output Manager"],
  ["/quiz", "Quiz — Koravent"],
  ["/reports", "Reports — Koravent"],
  ["/activity", "Activity — Koravent"],
  ["/collaboration", "Collaboration — Koravent"],
  ["/settings", "Settings — Koravent"],
  ["/help", "Help & FAQ — Koravent"],
] as const;

const displayPages = [
  ["/display?output=stage-display", "Stage Display — Koravent"],
  ["/room-display?room=r-1", "Room Display — Koravent"],
  ["/quiz-display", "Quiz Display — Koravent"],
] as const;

describe("route table", () => {
  it.each(operatorPages)("%s has the title %s and sits inside the shell", async (path, title) => {
    renderAt(path);
    await waitFor(() => expect(document.title).toBe(title));
    expect(await screen.findByRole("navigation", { name: "Main" })).toBeTruthy();
    expect(document.querySelector('meta[name="robots"]')).toBeNull();
  });

  it.each(displayPages)(
    "%s has the title %s, no shell and asks not to be indexed",
    async (path, title) => {
      renderAt(path);
      await waitFor(() => expect(document.title).toBe(title));
      expect(document.querySelector('meta[name="robots"]')?.getAttribute("content")).toBe(
        "noindex,nofollow",
      );
      expect(screen.queryByRole("navigation", { name: "Main" })).toBeNull();
    },
  );

  it.each(["/no-such-page", "/display/extra/segments", "/programmes/p-1/live/extra"])(
    "answers the unknown path %s with the not-found page",
    async (path) => {
      renderAt(path);
      expect(await screen.findByRole("heading", { name: "Page not found" })).toBeTruthy();
      expect(screen.getByText("404")).toBeTruthy();
      expect(
        screen.getByText("The page you're looking for doesn't exist or has been moved."),
      ).toBeTruthy();
      expect(screen.getByRole("link", { name: "Go home" }).getAttribute("href")).toBe("/");
    },
  );
});

describe("home page", () => {
  it("greets, offers the quick timer and the programme lists while the timer is idle", async () => {
    renderAt("/");
    expect(await screen.findByRole("heading", { name: "Koravent", level: 1 })).toBeTruthy();
    expect(screen.getByText("Simple timing for live events.")).toBeTruthy();
    expect(screen.getByText("Start now.")).toBeTruthy();
    expect(screen.getByText("Choose a duration and begin.")).toBeTruthy();
    const page = within(screen.getByRole("main"));
    expect(page.getByRole("link", { name: "Start Quick Timer" }).getAttribute("href")).toBe(
      "/quick-timer",
    );
    expect(page.getByRole("link", { name: "Templates" }).getAttribute("href")).toBe("/templates");
    expect(page.getByRole("link", { name: "Scheduled Programmes" }).getAttribute("href")).toBe(
      "/programmes",
    );
  });

  it("the theme button sets the opposite explicit look of what the page shows", async () => {
    renderAt("/");
    const toDark = await screen.findByRole("button", { name: "Switch to dark mode" });
    expect(toDark.textContent).toBe("Dark mode");
    fireEvent.click(toDark);
    expect(localStorage.getItem("koravent.theme.v1")).toBe("dark");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    const toLight = await screen.findByRole("button", { name: "Switch to light mode" });
    expect(toLight.textContent).toBe("Light mode");
    fireEvent.click(toLight);
    expect(localStorage.getItem("koravent.theme.v1")).toBe("light");
    expect(document.documentElement.classList.contains("dark")).toBe(false);
  });
});

describe("sidebar", () => {
  it("shows a signed-in operator twelve entries with tour targets, marking only the current one", async () => {
    storeAccount("org-a", "operator");
    renderAt("/programmes/p-1");
    const nav = await screen.findByRole("navigation", { name: "Main" });
    await waitFor(() => expect(nav.querySelectorAll("[data-tour]")).toHaveLength(12));
    const current = nav.querySelectorAll('[aria-current="page"]');
    expect([...current].map((entry) => entry.getAttribute("data-tour"))).toEqual(["programmes"]);
  });

  it("collapses from the stored flag, shows the short version line and remembers the toggle", async () => {
    localStorage.setItem("koravent.sidebar.collapsed", "true");
    renderAt("/");
    const expand = await screen.findByRole("button", { name: "Expand sidebar" });
    expect(screen.getByText(`v${webUiVersion}`)).toBeTruthy();
    fireEvent.click(expand);
    expect(localStorage.getItem("koravent.sidebar.collapsed")).toBe("false");
    expect(screen.getByText(`Koravent ${webUiVersion}`)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(localStorage.getItem("koravent.sidebar.collapsed")).toBe("true");
  });
});

describe("error page", () => {
  function renderFailingRoute() {
    let fail = true;
    const rootRoute = createRootRoute({ errorComponent: ErrorPage });
    const page = createRoute({
      getParentRoute: () => rootRoute,
      path: "/",
      component: () => {
        if (fail) throw new Error("render failed");
        return <p>Page content</p>;
      },
    });
    const router = createRouter({
      routeTree: rootRoute.addChildren([page]),
      history: createMemoryHistory({ initialEntries: ["/"] }),
    });
    render(<RouterProvider router={router} />);
    return { recover: () => (fail = false) };
  }

  it("logs the error, explains, and renders the route again on Try again", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const { recover } = renderFailingRoute();
    expect(await screen.findByRole("heading", { name: "This page didn't load" })).toBeTruthy();
    expect(
      screen.getByText(
        "Something went wrong on our end. You can try refreshing or head back home.",
      ),
    ).toBeTruthy();
    expect(screen.getByRole("link", { name: "Go home" }).getAttribute("href")).toBe("/");
    expect(
      consoleError.mock.calls.some((args) =>
        args.some((arg) => String(arg).includes("render failed")),
      ),
    ).toBe(true);
    recover();
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("Page content")).toBeTruthy();
  });
});
