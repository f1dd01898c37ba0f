-- The team of a workspace, for its members: its members, then its open invitations. A team lists
-- confirmed accounts only, and the caller: an unproved account (which holds a session only in test
-- mode) appears in no other workspace's team.
create or replace function app.list_organisation_team(target_organisation uuid) returns json
language plpgsql stable security definer
set search_path = pg_catalog, app, auth
as $$
declare
  result json;
begin
  perform app.require_caller();
  if app.role_in(target_organisation) is null then
    raise exception 'You are not a member of this workspace.' using errcode = 'PT403';
  end if;
  select coalesce(json_agg(entry order by entry_order, entry_created, entry_key), '[]'::json)
  into result
  from (
    select 0 as entry_order, m.created_at as entry_created, m.user_id::text as entry_key,
           json_build_object('user_id', m.user_id, 'email', u.email, 'role', m.role,
                             'status', 'active', 'invitation_id', null,
                             'created_at', m.created_at) as entry
    from app.organisation_members m join auth.users u on u.id = m.user_id
    where m.organisation_id = target_organisation
      and (u.email_confirmed_at is not null or m.user_id = app.current_user_id())
    union all
    select 1, i.created_at, i.id::text,
           json_build_object('user_id', null, 'email', i.email, 'role', i.role,
                             'status', 'pending', 'invitation_id', i.id,
                             'created_at', i.created_at)
    from app.organisation_invitations i
    where i.organisation_id = target_organisation and i.accepted_at is null
      and i.revoked_at is null and i.expires_at > app.request_now()
  ) team;
  return result;
end
$$;
grant execute on function app.list_organisation_team(uuid) to koravent_user;
