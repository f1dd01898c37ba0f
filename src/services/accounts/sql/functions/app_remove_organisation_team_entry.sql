-- Removes a member from a workspace or revokes an open invitation, as a manager of its team may
-- (app.check_entry_lock).
create or replace function app.remove_organisation_team_entry(target_organisation uuid,
                                                              target_user uuid default null,
                                                              target_invitation uuid default null)
returns void
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
  target_role text;
begin
  if target_user is not null then
    perform app.check_entry_lock(manager, caller, target_user,
                                 app.locked_member_role(target_organisation, target_user));
    delete from app.organisation_members
    where organisation_id = target_organisation and user_id = target_user;
  elsif target_invitation is not null then
    select role into target_role from app.organisation_invitations
    where id = target_invitation and organisation_id = target_organisation
      and accepted_at is null and revoked_at is null
    for update;
    if not found then
      raise exception 'This invitation was not found.' using errcode = 'PT404';
    end if;
    perform app.check_entry_lock(manager, caller, null, target_role);
    update app.organisation_invitations set revoked_at = app.request_now()
    where id = target_invitation;
  else
    raise exception 'Choose a person or an invitation to remove.' using errcode = 'PT400';
  end if;
end
$$;
grant execute on function app.remove_organisation_team_entry(uuid, uuid, uuid) to koravent_user;
