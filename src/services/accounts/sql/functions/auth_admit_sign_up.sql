-- Counts the sign-up attempt of a client address; refuses beyond the hourly limit. Each call also
-- tidies old throttle rows and links (auth.tidy).
create or replace function auth.admit_sign_up(address text, most integer) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  perform auth.tidy();
  perform auth.take_throttle_slot('sign_up', address, interval '1 hour', most,
                                  'Too many sign-ups from this address. Try again later.');
end
$$;
grant execute on function auth.admit_sign_up(text, integer) to koravent_auth;
