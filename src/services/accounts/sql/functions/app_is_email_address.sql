-- The services' one rule for an e-mail address (services/service_common/email_address.cpp),
-- for the procedures a signed-in caller reaches directly: at most 254 bytes, text, an "@", text
-- with a full stop; no control character, white space, line separator, format character
-- (Unicode's Cf: zero-width, soft hyphen, bidirectional controls, tags), comma, quotes,
-- brackets, parentheses, colon, semicolon or backslash.
create or replace function app.is_email_address(address text) returns boolean
language sql immutable
set search_path = pg_catalog
as $$
  select octet_length(address) <= 254
     and address ~ '^[^@]+@[^@]+\.[^@]+$'
     and address !~ '[\u0001-\u0020\u007f-\u00a0,"<>()\[\]:;\\\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]'
     and address !~ '[\u00ad\u0600-\u0605\u061c\u06dd\u070f\u0890\u0891\u08e2\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u206f\ufff9-\ufffb\U000110bd\U000110cd\U00013430-\U0001343f\U0001bca0-\U0001bca3\U0001d173-\U0001d17a\U000e0001\U000e0020-\U000e007f]'
$$;
