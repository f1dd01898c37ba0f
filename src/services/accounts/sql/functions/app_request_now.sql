-- The service's clock, set per transaction by the service (set_config('request.now', ..., true));
-- the database's own clock when it is not set.
create or replace function app.request_now() returns timestamptz
language sql stable
set search_path = pg_catalog
as $$
  select coalesce(nullif(current_setting('request.now', true), '')::timestamptz, now())
$$;
grant execute on function app.request_now() to koravent_user, koravent_auth;
