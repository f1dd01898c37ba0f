// The one rule for an e-mail address, as the account service and the relay apply it: the
// sign-in form's pattern (text, an "@", text with a full stop inside it), at most 254 bytes,
// and nothing that would let the address read as something else in a mail header or on a
// screen: no control character, white space or line separator, format character (Unicode's
// Cf: zero-width, soft hyphen, bidirectional controls, tags; the list is Unicode 15's, the same
// as the services' and the database's), comma, quotes, brackets, colon, semicolon or backslash.
// Addresses are kept in Unicode's lower case (toLowerCase, as the services fold them with ICU's
// root mapping). The same cases are tested on both sides.

const form = /^[^@]+@[^@]+\.[^@]+$/u;
const refused =
  /[\u0000-\u0020\u007f-\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff\ud800-\udfff,"<>()[\]:;\\]/u;
const format =
  /[\u00ad\u0600-\u0605\u061c\u06dd\u070f\u0890\u0891\u08e2\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u206f\ufff9-\ufffb\u{110bd}\u{110cd}\u{13430}-\u{1343f}\u{1bca0}-\u{1bca3}\u{1d173}-\u{1d17a}\u{e0001}\u{e0020}-\u{e007f}]/u;

export const EMAIL_LIMIT_BYTES = 254;

export function isEmailAddress(address: string): boolean {
  return (
    new TextEncoder().encode(address).length <= EMAIL_LIMIT_BYTES &&
    form.test(address) &&
    !refused.test(address) &&
    !format.test(address)
  );
}

// A typed address as the services keep it: trimmed, in Unicode's lower case.
export function foldedEmail(field: string): string {
  return field.trim().toLowerCase();
}
