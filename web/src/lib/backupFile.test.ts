import { describe, expect, it } from "vitest";
import { backupFileText, memoryStorage } from "../test/backupStorage";
import { BACKUP_TEXTS, buildBackup, parseBackup } from "./backupFile";

const T = Date.UTC(2026, 2, 1, 9, 30, 15, 120);

const file = backupFileText;

// A text of exactly `bytes` UTF-8 bytes that is a valid backup, a two-byte "é" as its last
// character of the padding.
function backupOfBytes(bytes: number): string {
  const shell = file({ "koravent.theme.v1": "" });
  const room = bytes - new TextEncoder().encode(shell).length;
  return file({ "koravent.theme.v1": "a".repeat(room - 2) + "é" });
}

describe("parseBackup", () => {
  const { tooLarge, notJson, notObject, unsupportedFormat, unsupportedData } = BACKUP_TEXTS;
  const { damagedData, missingVersion } = BACKUP_TEXTS;
  it.each([
    ["8,000,001 bytes", backupOfBytes(8_000_001), tooLarge],
    ["not JSON", "{", notJson],
    ["null", "null", notObject],
    ["a number", "12", notObject],
    ["a text", '"Koravent"', notObject],
    ["true", "true", notObject],
    ["a JSON array", "[]", unsupportedFormat],
    ["another product", file({}, { product: "Other" }), unsupportedFormat],
    ['schemaVersion "1"', file({}, { schemaVersion: "1" }), unsupportedFormat],
    ["schemaVersion 2", file({}, { schemaVersion: 2 }), unsupportedFormat],
    ["data missing", file(undefined), unsupportedFormat],
    ["data null", file(null), unsupportedFormat],
    ["data an array of texts", file(["{}"]), unsupportedData],
    ["a key outside the list", file({ "koravent.timer.v1": "{}" }), unsupportedData],
    ["a quiz key of a wrong part", file({ "koravent.quiz.ABC.v2": "{}" }), unsupportedData],
    ["a value not a text", file({ "koravent.programmes.v1": [] }), unsupportedData],
    ["reports not JSON", file({ "koravent.reports.v1": "[" }), damagedData],
    ["quiz state not JSON", file({ "koravent.quiz.signed-out.v2": "x" }), damagedData],
    ["quiz history not JSON", file({ "koravent.quiz-history.k3m9.v1": "x" }), damagedData],
    ["unsupported before damaged", file({ "koravent.reports.v1": "[", x: "{}" }), damagedData],
    ["no exportedAt", file({}, { exportedAt: undefined }), missingVersion],
    ["appVersion a number", file({}, { appVersion: 3 }), missingVersion],
    [
      "damaged data before missing version",
      file({ "koravent.reports.v1": "[" }, { exportedAt: undefined }),
      damagedData,
    ],
  ])("refuses %s", (_, text, message) => {
    expect(() => parseBackup(text)).toThrow(new Error(message));
  });

  it("accepts exactly 8,000,000 bytes with a two-byte character at the edge", () => {
    const text = backupOfBytes(8_000_000);
    expect(new TextEncoder().encode(text).length).toBe(8_000_000);
    expect(parseBackup(text).data["koravent.theme.v1"]?.endsWith("aé")).toBe(true);
  });

  it.each([
    [
      "the earlier product's keys under their current names",
      file({ "dravemil.programmes.v1": "[]" }, { product: "Dravemil" }),
      { "koravent.programmes.v1": "[]" },
    ],
    [
      "the later of two entries under one current key",
      file({ "dravemil.settings.v1": '{"a":1}', "koravent.settings.v1": '{"a":2}' }),
      { "koravent.settings.v1": '{"a":2}' },
    ],
    [
      "plain texts under the theme and the seeding flag",
      file({ "koravent.theme.v1": "dark", "koravent.templates.seeded.v1": "true" }),
      { "koravent.theme.v1": "dark", "koravent.templates.seeded.v1": "true" },
    ],
    [
      "the quiz of every account",
      file({ "koravent.quiz.signed-out.v2": "{}", "koravent.quiz-history.1a2b3c4.v1": "[]" }),
      { "koravent.quiz.signed-out.v2": "{}", "koravent.quiz-history.1a2b3c4.v1": "[]" },
    ],
    [
      "schemaVersion 1.0",
      file({}, { schemaVersion: 1.0 }).replace('"schemaVersion":1', '"schemaVersion":1.0'),
      {},
    ],
  ])("accepts %s", (_, text, data) => {
    const parsed = parseBackup(text);
    expect(parsed.data).toEqual(data);
    expect(parsed.product).toBe("Koravent");
    expect(parsed.appVersion).toBe("3.2.0");
  });
});

describe("buildBackup", () => {
  it("writes the ten keys in list order, then the quiz keys by name, without a line end", () => {
    const storage = memoryStorage({
      "koravent.quiz-history.signed-out.v1": "[]",
      "koravent.theme.v1": "dark",
      "koravent.quiz.k3m9.v2": '{"revision":4}',
      "koravent.programmes.v1": "[]",
      "koravent.account.session.v1": '{"email":"a@b.c"}',
      "koravent.quiz.ABC.v2": "{}",
      "koravent.activity.v1": "[]",
    });
    expect(buildBackup("3.2.0", T, storage)).toBe(
      [
        "{",
        '  "product": "Koravent",',
        '  "schemaVersion": 1,',
        '  "appVersion": "3.2.0",',
        '  "exportedAt": "2026-03-01T09:30:15.120Z",',
        '  "data": {',
        '    "koravent.activity.v1": "[]",',
        '    "koravent.programmes.v1": "[]",',
        '    "koravent.theme.v1": "dark",',
        '    "koravent.quiz-history.signed-out.v1": "[]",',
        '    "koravent.quiz.k3m9.v2": "{\\"revision\\":4}"',
        "  }",
        "}",
      ].join("\n"),
    );
  });

  it("reads back what it wrote", () => {
    const storage = memoryStorage({ "koravent.settings.v1": '{"revision":2}' });
    expect(parseBackup(buildBackup("3.2.0", T, storage)).data).toEqual({
      "koravent.settings.v1": '{"revision":2}',
    });
  });

  it("refuses outside a window", () => {
    expect(() => buildBackup("3.2.0", T, null)).toThrow(new Error(BACKUP_TEXTS.appOnly));
  });
});
