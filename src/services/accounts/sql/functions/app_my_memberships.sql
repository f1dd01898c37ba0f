-- The workspaces of `caller` with its role in each, the oldest membership first.
create or replace function app.my_memberships(caller uuid) returns json
language sql stable
set search_path = pg_catalog, app
as $$
  select coalesce(json_agg(json_build_object(
           'organisation_id', o.id, 'organisation_name', o.name, 'role', m.role)
           order by m.created_at, o.id), '[]'::json)
  from app.organisation_members m join app.organisations o on o.id = m.organisation_id
  where m.user_id = caller
$$;
