-- Completing a password reset, or proving the address, lifts every lock on the e-mail: the
-- failures counted about it, from every client.
create or replace function auth.lift_sign_in_locks(email text) returns void
language sql
set search_path = pg_catalog, auth, app
as $$
  delete from auth.throttle_events e
  where e.scope = auth.throttle_subject('email:' || lift_sign_in_locks.email)
$$;
