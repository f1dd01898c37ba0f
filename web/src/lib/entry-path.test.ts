import { afterEach, describe, expect, it } from "vitest";
import { normaliseEntryPath } from "./entry-path";

describe("normaliseEntryPath", () => {
  afterEach(() => window.history.replaceState(null, "", "/"));

  it.each([
    ["/index.html", "/"],
    ["/index.html?output=a#dv=x", "/?output=a#dv=x"],
    ["/display?output=a", "/display?output=a"],
    ["/", "/"],
  ])("%s becomes %s", (start, expected) => {
    window.history.replaceState(null, "", start);
    normaliseEntryPath(window.location, window.history);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe(expected);
  });
});
