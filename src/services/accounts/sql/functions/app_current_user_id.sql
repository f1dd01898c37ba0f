-- The caller's account (the claims' `sub`), from the verified token claims the service set for this
-- transaction (set_config('request.jwt.claims', ..., true)); null without them.
create or replace function app.current_user_id() returns uuid
language sql stable
set search_path = pg_catalog
as $$
  select (nullif(current_setting('request.jwt.claims', true), '')::json ->> 'sub')::uuid
$$;
grant execute on function app.current_user_id() to koravent_user;
