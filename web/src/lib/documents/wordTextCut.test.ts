import { describe, expect, it } from "vitest";
import { WordTextCut } from "./wordTextCut";

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The XML kept of `xml` by a cut of that budget and text limit, pushed in chunks of `step`.
function kept(xml: string, budget: number, limit: number, step = xml.length) {
  const cut = new WordTextCut(budget, limit);
  const bytes = encoder.encode(xml);
  let wanting = true;
  for (let at = 0; at < bytes.length && wanting; at += step) {
    wanting = cut.push(bytes.subarray(at, at + step));
  }
  const result = cut.bytes();
  expect(result.length).toBe(cut.keptBytes);
  return { xml: decoder.decode(result), cut: cut.cut, wanting };
}

const W = '<w:document xmlns:w="w" xmlns:mc="mc"><w:body>';
const paragraph = (text: string) => `<w:p><w:r><w:t xml:space="preserve">${text}</w:t></w:r></w:p>`;
const END = "</w:body></w:document>";

describe("a Word part cut at the text limit", () => {
  it("keeps a part whose text stays within the limit whole", () => {
    const xml = W + paragraph("Welcome - 5") + paragraph("Sermon - 30") + END;
    expect(kept(xml, 1 << 20, 18)).toEqual({ xml, cut: false, wanting: true });
  });

  it("cuts right after the character that passes the limit and closes what is open", () => {
    // Nine counted characters in the first run: the twelfth is "c".
    const xml = W + paragraph("Welcome 12") + paragraph("ab cd ef") + END;
    expect(kept(xml, 1 << 20, 11)).toEqual({
      xml:
        W +
        paragraph("Welcome 12") +
        '<w:p><w:r><w:t xml:space="preserve">ab c' +
        "</w:t></w:r></w:p>" +
        END,
      cut: true,
      wanting: false,
    });
  });

  it.each<[string, string, number]>([
    // Blanks, no-break spaces and the invisible marks the imports remove do not count.
    ["blanks", paragraph("a \t b\u00a0\u200b\ufeffc&#32;&#xA0;&#160;d"), 4],
    // A character reference or a character of several bytes counts once.
    ["references and wide characters", paragraph("&amp;&lt;&#233;é€😀"), 6],
    // Text outside runs, in a CDATA section, a comment, or the first of two alternatives.
    [
      "text the converter does not read",
      "<w:p>outside<w:r><w:t><![CDATA[cdata]]><!-- <w:t>x</w:t> -->y</w:t></w:r></w:p>" +
        "<mc:AlternateContent><mc:Choice>" +
        paragraph("choice") +
        "</mc:Choice>" +
        "<mc:Fallback>" +
        paragraph("z") +
        "</mc:Fallback></mc:AlternateContent>",
      2,
    ],
    // Attributes may hold ">" and "/" inside quotes; a run closing itself holds no text.
    [
      "quoted markup in tags",
      '<w:p w:a="x>y" w:b=\'/\'><w:r><w:t/><w:t a="/">ab</w:t></w:r></w:p>',
      2,
    ],
  ])("counts only the imports' characters: %s", (_, body, characters) => {
    const xml = W + body + END;
    expect(kept(xml, 1 << 20, characters).cut).toBe(false);
    expect(kept(xml, 1 << 20, characters - 1).cut).toBe(true);
  });

  it("gives the same cut however the bytes arrive", () => {
    const xml =
      W + Array.from({ length: 200 }, (_, i) => paragraph(`Item ${i} – é &amp; 😀`)).join("") + END;
    const whole = kept(xml, 1 << 20, 1000);
    expect(whole.cut).toBe(true);
    for (const step of [1, 2, 3, 7, 64]) expect(kept(xml, 1 << 20, 1000, step)).toEqual(whole);
  });
});

describe("a Word part cut at its budget", () => {
  const xml = W + Array.from({ length: 100 }, (_, i) => paragraph(`Item ${i} – é`)).join("") + END;

  it.each([
    [200, 1 << 20],
    [333, 1 << 20],
    [1000, 1 << 20],
    [2048, 1 << 20],
    // The character that passes the text limit would pass the budget too.
    [333, 30],
  ])("stays within %i bytes and ends whole, text limit %i", (budget, limit) => {
    for (const step of [1, 5, xml.length]) {
      const { xml: cut, cut: wasCut } = kept(xml, budget, limit, step);
      expect(wasCut).toBe(true);
      expect(encoder.encode(cut).length).toBeLessThanOrEqual(budget);
      // Every element opened is closed, in order.
      const open: string[] = [];
      for (const [, closing, name, self] of cut.matchAll(/<(\/?)([\w:]+)[^>]*?(\/?)>/g)) {
        if (closing) expect(open.pop()).toBe(name);
        else if (!self) open.push(name!);
      }
      expect(open).toEqual([]);
      expect(cut.endsWith(END)).toBe(true);
    }
  });
});
