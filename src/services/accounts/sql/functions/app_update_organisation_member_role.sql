-- Gives a member another role, as a manager of the team may (app.check_entry_lock,
-- app.check_granted_role).
create or replace function app.update_organisation_member_role(target_organisation uuid,
                                                               target_user uuid, next_role text)
returns void
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
begin
  perform app.check_entry_lock(manager, caller, target_user,
                               app.locked_member_role(target_organisation, target_user));
  perform app.check_granted_role(manager, next_role);
  update app.organisation_members set role = next_role
  where organisation_id = target_organisation and user_id = target_user;
end
$$;
grant execute on function app.update_organisation_member_role(uuid, uuid, text) to koravent_user;
