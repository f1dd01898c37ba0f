import { RouterProvider, createMemoryHistory } from "@tanstack/react-router";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { liveSession, sessionItem } from "../../test/liveSession";
import { storeRunningTimer } from "../../test/timer";

// The stage display was last showing a room timer when the operator opens a console.
function storeStageOnRoom() {
  localStorage.setItem(
    "koravent.outputs.v1",
    JSON.stringify([{ id: "stage-display", source: { kind: "room", roomId: "room-hall" } }]),
  );
}

// The source as the outputs store last wrote it.
function stageSource(): unknown {
  const outputs: { id: string; source: unknown }[] = JSON.parse(
    localStorage.getItem("koravent.outputs.v1") ?? "[]",
  );
  return outputs.find((output) => output.id === "stage-display")?.source;
}

beforeEach(() => {
  localStorage.clear();
  vi.resetModules();
});
afterEach(cleanup);

describe("opening a console points the stage display at the main timer", () => {
  it.each([
    ["the quick timer console", "/live", "Pause"],
    ["the programme console", "/programmes/prg-test/live", "Start first item"],
  ])("%s", async (_console, path, consoleButton) => {
    const now = Date.now();
    storeStageOnRoom();
    storeRunningTimer(now, 600, 100);
    localStorage.setItem(
      "koravent.livesession.v1",
      JSON.stringify(liveSession([sessionItem("Welcome")], { programmeId: "prg-test" })),
    );
    const { createAppRouter } = await import("../../router");
    render(
      <RouterProvider
        router={createAppRouter({ history: createMemoryHistory({ initialEntries: [path] }) })}
      />,
    );
    await screen.findByRole("button", { name: consoleButton });
    expect(stageSource()).toEqual({ kind: "main" });
  });
});
