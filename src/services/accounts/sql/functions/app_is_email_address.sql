-- The services' one rule for an e-mail address (services/service_common/email_address.cpp),
-- for the procedures a signed-in caller reaches directly.
create or replace function app.is_email_address(address text) returns boolean
language sql immutable
set search_path = pg_catalog
as $$
  select octet_length(address) <= 254
     and address ~ '^[^@]+@[^@]+\.[^@]+$'
     and address !~ '[\u0001-\u0020\u007f-\u00a0,"<>()\[\]:;\\\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]'
$$;
