-- Throttle subjects (an address, an e-mail) are kept as their SHA-256 in hex: every subject then
-- fits the index whatever its length, so recording a failure cannot fail on it, and the table
-- holds no e-mail addresses. Callers keep passing plain subjects.
create or replace function auth.throttle_subject(subject text) returns text
language sql immutable
set search_path = pg_catalog
as $$
  select encode(sha256(convert_to(subject, 'UTF8')), 'hex')
$$;
