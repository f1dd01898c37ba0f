import { describe, expect, it } from "vitest";
import { rankParticipants } from "./quizRanking";

const people = (entries: [string, number][]) =>
  entries.map(([name, score], index) => ({ id: `p${index}`, name, score, lifelinesUsed: [] }));

describe("rankParticipants", () => {
  it.each<[string, [string, number][], [string, number, boolean, boolean][]]>([
    [
      "two sharing first place skip rank 2",
      [
        ["Cara", 100],
        ["Bea", 300],
        ["Abe", 300],
      ],
      [
        ["Abe", 1, true, true],
        ["Bea", 1, true, true],
        ["Cara", 3, false, false],
      ],
    ],
    [
      "a tie below the leader",
      [
        ["Dan", 50],
        ["Eve", 200],
        ["Fay", 50],
        ["Gus", 10],
      ],
      [
        ["Eve", 1, false, true],
        ["Dan", 2, true, false],
        ["Fay", 2, true, false],
        ["Gus", 4, false, false],
      ],
    ],
    [
      "everybody on nothing",
      [
        ["Zed", 0],
        ["amy", 0],
      ],
      [
        ["amy", 1, true, true],
        ["Zed", 1, true, true],
      ],
    ],
    ["a single participant", [["Solo", 0]], [["Solo", 1, false, true]]],
  ])("%s", (_name, entries, expected) => {
    const ranked = rankParticipants(people(entries));
    expect(ranked.map((entry) => [entry.name, entry.rank, entry.tied, entry.leader])).toEqual(
      expected,
    );
  });

  it("leaves the participants' own order alone", () => {
    const participants = people([
      ["B", 1],
      ["A", 2],
    ]);
    rankParticipants(participants);
    expect(participants.map((entry) => entry.name)).toEqual(["B", "A"]);
  });
});
