import { describe, expect, it } from "vitest";
import { newRecordId } from "./recordId";

const T0 = 1_700_000_000_000;

describe("newRecordId", () => {
  it.each([
    ["prg", 0, "000000"],
    ["itm", 0.5, "iiiiii"],
    ["ls", 0.999_999_999, "zzzzzz"],
  ] as const)("%s with random %d always carries six characters", (prefix, random, suffix) => {
    expect(newRecordId(prefix, T0, () => random)).toBe(`${prefix}-${T0.toString(36)}-${suffix}`);
  });
});
