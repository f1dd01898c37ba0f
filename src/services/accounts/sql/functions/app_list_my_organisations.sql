-- The caller's workspaces, with the caller's role in each.
create or replace function app.list_my_organisations() returns json
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select app.my_memberships(app.require_caller())
$$;
grant execute on function app.list_my_organisations() to koravent_user;
