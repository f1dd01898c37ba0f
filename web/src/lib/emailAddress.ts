// The one rule for an e-mail address, as the account service and the relay apply it: the
// sign-in form's pattern (text, an "@", text with a full stop inside it), at most 254 bytes,
// and nothing that would let the address read as something else in a mail header: no control
// character, white space or line separator, comma, quotes, brackets, colon, semicolon or
// backslash. The same cases are tested on both sides.

const form = /^[^@]+@[^@]+\.[^@]+$/u;
const refused =
  /[\u0000-\u0020\u007f-\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff\ud800-\udfff,"<>()[\]:;\\]/u;

export const EMAIL_LIMIT_BYTES = 254;

export function isEmailAddress(address: string): boolean {
  return (
    new TextEncoder().encode(address).length <= EMAIL_LIMIT_BYTES &&
    form.test(address) &&
    !refused.test(address)
  );
}
