-- The account registered with an address, as a sign-up needs to know it before it hashes:
-- {confirmed, hash}; null when there is none.
create or replace function auth.registered_account(email text) returns json
language sql stable security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('confirmed', u.email_confirmed_at is not null,
                           'hash', u.password_hash)
  from auth.users u where u.email = registered_account.email
$$;
grant execute on function auth.registered_account(text) to koravent_auth;
