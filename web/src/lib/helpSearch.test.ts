import { expect, it } from "vitest";
import { helpGuides, helpQuestions } from "./helpContent";
import { searchHelp } from "./helpSearch";

// The queries an operator types are tested on the help page itself.
it("matches a guide by its area, and everything on a blank query", () => {
  expect(searchHelp("account & teams", helpGuides, []).guides.map((guide) => guide.title)).toEqual([
    "Accept an invitation and switch workspaces",
  ]);
  expect(searchHelp("  ", helpGuides, helpQuestions)).toEqual({
    guides: helpGuides,
    questions: helpQuestions,
  });
});
