import { describe, expect, it } from "vitest";
import { NO_QUESTIONS_RECOGNISED, parseQuizText } from "./parseQuizText";

const counter = () => {
  let n = 0;
  return () => `id-${++n}`;
};
const parse = (text: string) => parseQuizText(text, "deck.docx", counter());
const imported = (text: string) => {
  const outcome = parse(text);
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.result;
};
const paragraphs = (...lines: string[]) => lines.join("\n\n");
const NO_KEY_NOTE =
  "They were imported for review and cannot be used live until a correct answer is selected.";

describe("parseQuizText questions", () => {
  it("reads one line with labels and every marker", () => {
    const { slides, warnings } = imported(
      "1. Which city? A) Rome B) Paris Answer: A Time: 20 Points: 200",
    );
    expect(slides).toEqual([
      {
        id: "id-1",
        title: "Question 1",
        prompt: "Which city?",
        durationSeconds: 20,
        options: ["Rome", "Paris"],
        correctIndex: 0,
        answerConfirmed: true,
        points: 200,
      },
    ]);
    expect(warnings).toEqual([]);
  });

  it.each([
    ["Question 3: Pick. a. one b) two", { prompt: "Pick.", options: ["one", "two"] }],
    [
      "  12) Colour?\nA. Red\nB. Blue\nCorrect answer - b",
      { options: ["Red", "Blue"], correctIndex: 1 },
    ],
    ["1. Q? A) Red B) Blue Correct: blue", { correctIndex: 1, answerConfirmed: true }],
    ["1. Q? A) x B) y Seconds: 2 Score: 9999999", { durationSeconds: 5, points: 1_000_000 }],
    [
      "1. Q? A) x B) y Duration - 45 secs Point: 7",
      { durationSeconds: 45, points: 7, options: ["x", "y"] },
    ],
    ["1. Q? A) old B) y A) new", { options: ["new", "y"] }],
    ["1.\tQ?\u00A0\u00A0A)  x\r\nB) y", { prompt: "Q?", options: ["x", "y"] }],
  ])("%j", (text, fields) => {
    expect(imported(text).slides[0]).toMatchObject(fields);
  });

  it("takes the last four paragraphs as options A to D without labels", () => {
    const { slides, warnings } = imported(
      paragraphs("1. Which sky?", "It is daytime.", "Red", "Blue", "Green", "Gold"),
    );
    expect(slides[0]).toMatchObject({
      prompt: "Which sky? It is daytime.",
      options: ["Red", "Blue", "Green", "Gold"],
      correctIndex: 0,
      answerConfirmed: false,
    });
    expect(warnings).toEqual([`1 question has no answer key. ${NO_KEY_NOTE}`]);
  });

  // A letter names the option that carried that label, before empty options are dropped.
  it.each([
    ["D over A, B and D", "1. Q? A) a B) b C) D) d Answer: D", ["a", "b", "d"], 2, true],
    [
      "a letter naming an empty option",
      "1. Q? A) a B) b C) D) d Answer: C",
      ["a", "b", "d"],
      0,
      false,
    ],
    ["a letter naming no option", "1. Q? A) a B) b Answer: E", ["a", "b"], 0, false],
    ["a word naming no option", "1. Q? A) a B) b Answer: maybe", ["a", "b"], 0, false],
  ])("answer: %s", (_, text, options, correctIndex, answerConfirmed) => {
    expect(imported(text).slides[0]).toMatchObject({ options, correctIndex, answerConfirmed });
  });

  it("reads six unnumbered paragraphs ending in an answer line as question 1", () => {
    const { slides, warnings } = imported(
      paragraphs(
        "Welcome to the quiz.",
        "Good luck.",
        "Which sky?",
        "Red",
        "Blue",
        "Green",
        "Gold",
        "Answer: B",
        "2. Next? A) x B) y Answer: A",
      ),
    );
    expect(slides.map((slide) => [slide.title, slide.prompt, slide.correctIndex])).toEqual([
      ["Question 1", "Which sky?", 1],
      ["Question 2", "Next?", 0],
    ]);
    expect(warnings).toEqual(["Introductory text outside numbered questions was ignored."]);
  });

  it("ignores text before the first number when it is no question", () => {
    expect(imported(paragraphs("Intro", "1. Q? A) x B) y Answer: A")).warnings).toEqual([
      "Introductory text outside numbered questions was ignored.",
    ]);
  });
});

describe("parseQuizText warnings and failures", () => {
  const complete = (n: number) => `${n}. Q${n}? A) x B) y Answer: A`;
  const lines = (...blocks: string[]) => blocks.join("\n");

  it.each([
    [
      [complete(1), "2. Q? A) only B)", "3. A) x B) y"],
      "2 incomplete questions were skipped (2, 3).",
    ],
    [[complete(1), "4. Q? A) only B)"], "1 incomplete question was skipped (4)."],
    [
      [complete(1), ...Array.from({ length: 9 }, (_, i) => `${i + 2}. Q? A) only B)`)],
      "9 incomplete questions were skipped (2, 3, 4, 5, 6, 7, 8, 9, …).",
    ],
  ])("%j → %s", (blocks, warning) => {
    expect(imported(lines(...blocks)).warnings).toEqual([warning]);
  });

  it("counts questions without a key, singular and plural", () => {
    const unkeyed = (n: number) => `${n}. Q? A) x B) y`;
    expect(imported(lines(unkeyed(1), unkeyed(2))).warnings).toEqual([
      `2 questions have no answer key. ${NO_KEY_NOTE}`,
    ]);
  });

  it("takes the first 100 questions and gives every warning in order", () => {
    const blocks = Array.from({ length: 101 }, (_, i) =>
      i === 0 ? "1. Q? A) only B)" : i === 1 ? "2. Q? A) x B) y" : complete(i + 1),
    );
    const { slides, warnings } = imported(paragraphs("Intro", lines(...blocks)));
    expect(slides).toHaveLength(99);
    expect(warnings).toEqual([
      "Only the first 100 questions were imported.",
      "1 incomplete question was skipped (1).",
      `1 question has no answer key. ${NO_KEY_NOTE}`,
      "Introductory text outside numbered questions was ignored.",
    ]);
  });

  it.each([
    ["no numbers", "Which sky? A) Red B) Blue"],
    ["nothing complete", "1. Q? A) only B)"],
    ["a single label", "1. Q? A) only"],
    ["a number without options", "1. Just a sentence."],
    ["empty", ""],
  ])("fails with %s", (_, text) => {
    expect(parse(text)).toEqual({ ok: false, error: NO_QUESTIONS_RECOGNISED });
  });
});
