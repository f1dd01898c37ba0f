-- Gives back the slots of a password check that found the right password
-- (auth.admit_password_check).
create or replace function auth.release_password_check(slots bigint[]) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  delete from auth.throttle_events where id = any(slots)
$$;
grant execute on function auth.release_password_check(bigint[]) to koravent_auth;
