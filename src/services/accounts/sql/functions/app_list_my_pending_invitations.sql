-- The open invitations to the caller's confirmed address, for workspaces the caller is not in yet.
create or replace function app.list_my_pending_invitations() returns json
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select coalesce(json_agg(json_build_object(
           'id', i.id, 'organisation_name', o.name, 'role', i.role, 'expires_at', i.expires_at)
           order by i.created_at, i.id), '[]'::json)
  from app.organisation_invitations i join app.organisations o on o.id = i.organisation_id
  where i.email = app.caller_confirmed_email()
    and i.accepted_at is null and i.revoked_at is null and i.expires_at > app.request_now()
    and app.role_in(i.organisation_id) is null
$$;
grant execute on function app.list_my_pending_invitations() to koravent_user;
