import { expect, it } from "vitest";
import { helpGuides, helpQuestions } from "./helpContent";
import { searchHelp } from "./helpSearch";

it.each([
  ["backup", ["Back up or move Koravent data"], ["Why should I create a backup?"]],
  [" QUIZ ", ["Create and operate a quiz"], ["How do I fix a wrongly awarded quiz point?"]],
  ["zzzz", [], []],
])("%j finds its guides and questions", (query, guides, questions) => {
  const found = searchHelp(query, helpGuides, helpQuestions);
  const guideTitles = found.guides.map((guide) => guide.title);
  const questionTexts = found.questions.map((entry) => entry.question);
  if (guides.length === 0) expect(guideTitles).toEqual([]);
  for (const title of guides) expect(guideTitles).toContain(title);
  if (questions.length === 0) expect(questionTexts).toEqual([]);
  for (const question of questions) expect(questionTexts).toContain(question);
});

it("matches a guide by its area and every entry on an empty query", () => {
  expect(searchHelp("account & teams", helpGuides, []).guides.map((guide) => guide.title)).toEqual([
    "Accept an invitation and switch workspaces",
  ]);
  expect(searchHelp("  ", helpGuides, helpQuestions)).toEqual({
    guides: helpGuides,
    questions: helpQuestions,
  });
});
