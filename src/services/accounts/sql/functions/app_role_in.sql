-- The caller's role in a workspace, or null. Security definer so that policies on the
-- membership table can read it without recursing into themselves.
create or replace function app.role_in(target uuid) returns text
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select role from app.organisation_members
  where organisation_id = target and user_id = app.current_user_id()
$$;
grant execute on function app.role_in(uuid) to koravent_user;
