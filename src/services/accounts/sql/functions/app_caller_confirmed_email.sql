-- The caller's address once it is confirmed, else null. Invitations are for the owner of the
-- address: an account whose address is not confirmed sees none and can accept none.
create or replace function app.caller_confirmed_email() returns text
language sql stable
set search_path = pg_catalog, auth, app
as $$
  select email from auth.users where id = app.require_caller() and email_confirmed_at is not null
$$;
