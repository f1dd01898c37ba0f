// Numbers in content streams: the shortest decimal that reads back to the same value, whole
// numbers without a point and never an exponent, which PDF readers do not accept.

/** The plain decimal form of a finite number. */
export function pdfNumber(value: number): string {
  if (value === 0) return "0"; // also -0
  const text = String(value);
  if (!text.includes("e")) return text;
  const exponent = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (exponent === null) return text;
  const [, sign = "", head = "", tail = "", power = "0"] = exponent;
  const digits = head + tail;
  const point = 1 + Number(power); // digits before the decimal point
  if (point <= 0) return `${sign}0.${"0".repeat(-point)}${digits}`;
  if (point >= digits.length) return sign + digits + "0".repeat(point - digits.length);
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}
