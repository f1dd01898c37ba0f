import { describe, expect, it } from "vitest";
import { foldedEmail, isEmailAddress } from "./emailAddress";

// The cases of the services' own test (tests/services/email_address_test.cpp) that a page can
// hold as text.
describe("the e-mail address rule", () => {
  it.each<[string, string, boolean]>([
    ["plain", "ruth@example.org", true],
    ["apostrophe, plus and dots", "o'brien+team@mail.example.org", true],
    ["not ASCII", "jürgen@bücher.example", true],
    ["shortest", "a@b.c", true],
    ["NUL", "root\u0000@example.org", false],
    ["comma", "a,evil@evil.example", false],
    ["line separator", "a\u2028b@example.org", false],
    ["paragraph separator", "a\u2029b@example.org", false],
    ["next line", "a\u0085b@example.org", false],
    ["line feed", "a\nb@example.org", false],
    ["DEL", "a\u007f@example.org", false],
    ["space", "a b@example.org", false],
    ["tab", "a\tb@example.org", false],
    ["no-break space", "a\u00a0b@example.org", false],
    ["ideographic space", "a\u3000b@example.org", false],
    ["byte order mark", "a\ufeffb@example.org", false],
    ["quotes", '"a"@example.org', false],
    ["angle brackets", "<a@example.org>", false],
    ["name and address", "a@example.org>x<b@example.org", false],
    ["parentheses", "a(b)@example.org", false],
    ["colon and semicolon", "group:a@example.org;", false],
    ["backslash", "a\\b@example.org", false],
    ["square brackets", "a@[127.0.0.1]", false],
    ["two at signs", "a@b@example.org", false],
    ["nothing before the at sign", "@example.org", false],
    ["no full stop after the at sign", "a@example", false],
    ["nothing after the full stop", "a@example.", false],
    ["zero-width space", "a\u200bb@example.org", false],
    ["zero-width joiner", "a\u200db@example.org", false],
    ["soft hyphen", "a\u00adb@example.org", false],
    ["right-to-left override", "gro.elpmaxe@\u202eruth", false],
    ["left-to-right isolate", "a\u2066b@example.org", false],
    ["word joiner", "a\u2060b@example.org", false],
    ["tag character", "a\u{e0041}@example.org", false],
    ["a lone surrogate", "a\ud800@example.org", false],
    ["too long", `${"a".repeat(243)}@example.org`, false],
  ])("%s", (_case, address, taken) => {
    expect(isEmailAddress(address)).toBe(taken);
  });
});

// The cases of the services' folding test (tests/services/service_common/email_address_test.cpp):
// Unicode's lower case, as the service and the database keep an address.
describe("an address as the services keep it", () => {
  it.each<[string, string]>([
    ["Ruth@Example.ORG", "ruth@example.org"],
    ["  ZOË@example.org\t", "zoë@example.org"],
    ["ÅSA@ÖREBRO.EXAMPLE", "åsa@örebro.example"],
    ["ΣΟΦΙΑΣ@example.gr", "σοφιας@example.gr"],
    ["İLKER@example.org", "i\u0307lker@example.org"],
    ["STRAẞE@example.de", "straße@example.de"],
    ["ǅUBA@example.org", "ǆuba@example.org"],
    ["ДАША@example.ru", "даша@example.ru"],
  ])("%s", (typed, kept) => {
    expect(foldedEmail(typed)).toBe(kept);
    expect(isEmailAddress(kept)).toBe(true);
  });
});
