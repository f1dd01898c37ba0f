-- The locks on one entry of the team: never one's own or the owner's row, and an admin never
-- touches another admin's row or invitation.
create or replace function app.check_entry_lock(manager text, caller uuid, target_user uuid,
                                                target_role text) returns void
language plpgsql immutable
set search_path = pg_catalog, app
as $$
begin
  if target_user = caller then
    raise exception 'You cannot change your own access.' using errcode = 'PT403';
  end if;
  if target_role = 'owner' then
    raise exception 'The workspace owner cannot be changed.' using errcode = 'PT403';
  end if;
  if manager = 'admin' and target_role = 'admin' then
    raise exception 'Administrators cannot change other administrators.' using errcode = 'PT403';
  end if;
end
$$;
