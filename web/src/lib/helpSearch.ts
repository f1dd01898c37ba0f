// Which guides and questions match a help search: the query trimmed and in lower case, found
// anywhere in a guide's title, area and steps, or in a question and its answer.
import type { HelpGuide, HelpQuestion } from "./helpContent";

export interface HelpMatches {
  guides: HelpGuide[];
  questions: HelpQuestion[];
}

export function searchHelp(
  query: string,
  guides: readonly HelpGuide[],
  questions: readonly HelpQuestion[],
): HelpMatches {
  const wanted = query.trim().toLowerCase();
  const has = (text: string) => text.toLowerCase().includes(wanted);
  return {
    guides: guides.filter((guide) => has(`${guide.title} ${guide.area} ${guide.steps.join(" ")}`)),
    questions: questions.filter((entry) => has(`${entry.question} ${entry.answer}`)),
  };
}
