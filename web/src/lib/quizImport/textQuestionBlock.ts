// One numbered question's text from a Word document or PDF: its answer, time and points
// markers, its prompt and its options, labelled A to F or one paragraph each.
import { clampRounded, cleanText, IMPORT_LIMITS, OPTION_LETTERS } from "./quizImportModel";

export interface LabelledOption {
  letter: string;
  text: string;
}

export interface TextQuestion {
  prompt: string;
  // In letter order; an option may be empty until the caller drops it.
  options: LabelledOption[];
  answer: string | null;
  durationSeconds: number;
  points: number;
}

// Each marker stands at the start or after white space: "Answer: B", "Time - 20s", "Points:50".
const ANSWER = /(?<=^|\s)(?:correct answer|answer|correct) *[:-] *(\S+)/i;
const TIME =
  /(?<=^|\s)(?:time|seconds|duration) *[:-] *(\d{1,4})(?: *(?:seconds|second|secs|sec|s)(?![a-z]))?/i;
const POINTS = /(?<=^|\s)(?:points|point|score) *[:-] *(\d{1,7})/i;
const LABEL = /(?<=^|\s)([a-f]) *[.)] */gi;

export const paragraphsOf = (text: string): string[] =>
  text
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== "");

// A paragraph that is a single answer line, such as "Correct answer: C".
export const isAnswerLine = (paragraph: string): boolean =>
  !paragraph.includes("\n") && /^(?:correct answer|answer|correct) *[:-] *\S/i.test(paragraph);

// The first match's value, and the text with the match cut out.
function takeMarker(text: string, marker: RegExp): [string | null, string] {
  const match = marker.exec(text);
  if (match === null) return [null, text];
  const rest = text.slice(0, match.index) + " " + text.slice(match.index + match[0].length);
  return [match[1] ?? null, rest];
}

function labelledOptions(joined: string): { prompt: string; options: LabelledOption[] } | null {
  const labels = [...joined.matchAll(LABEL)];
  if (labels.length < 2) return null;
  const byLetter = new Map<string, string>();
  labels.forEach((label, i) => {
    const from = label.index + label[0].length;
    const to = labels[i + 1]?.index ?? joined.length;
    // A repeated letter keeps the later text.
    byLetter.set(
      label[1]!.toUpperCase(),
      cleanText(joined.slice(from, to), IMPORT_LIMITS.optionLength),
    );
  });
  const options = [...OPTION_LETTERS]
    .filter((letter) => byLetter.has(letter))
    .map((letter) => ({ letter, text: byLetter.get(letter)! }));
  return { prompt: joined.slice(0, labels[0]!.index), options };
}

export function readQuestionBlock(block: string): TextQuestion | null {
  const [answer, afterAnswer] = takeMarker(block, ANSWER);
  const [seconds, afterTime] = takeMarker(afterAnswer, TIME);
  const [points, rest] = takeMarker(afterTime, POINTS);
  const paragraphs = paragraphsOf(rest)
    .map((paragraph) => paragraph.replace(/\s+/g, " ").trim())
    .filter((paragraph) => paragraph !== "");
  if (paragraphs.length === 0) return null;

  let parts = labelledOptions(paragraphs.join(" "));
  if (parts === null && paragraphs.length >= 5) {
    parts = {
      prompt: paragraphs.slice(0, -4).join(" "),
      options: paragraphs.slice(-4).map((text, i) => ({
        letter: OPTION_LETTERS[i]!,
        text: cleanText(text, IMPORT_LIMITS.optionLength),
      })),
    };
  }
  if (parts === null) return null;
  return {
    prompt: cleanText(parts.prompt, IMPORT_LIMITS.promptLength),
    options: parts.options,
    answer: answer === null ? null : cleanText(answer, IMPORT_LIMITS.optionLength),
    durationSeconds:
      seconds === null
        ? IMPORT_LIMITS.defaultSeconds
        : clampRounded(Number(seconds), IMPORT_LIMITS.minSeconds, IMPORT_LIMITS.maxSeconds),
    points:
      points === null
        ? IMPORT_LIMITS.defaultPoints
        : clampRounded(Number(points), 0, IMPORT_LIMITS.maxPoints),
  };
}
