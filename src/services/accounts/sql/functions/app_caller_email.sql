-- The caller's address, confirmed or not.
create or replace function app.caller_email() returns text
language sql stable
set search_path = pg_catalog, auth, app
as $$
  select email from auth.users where id = app.require_caller()
$$;
