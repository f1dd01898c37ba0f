-- A member's role, locked for the change that follows; refused when they are not a member.
create or replace function app.locked_member_role(target_organisation uuid, target_user uuid)
returns text
language plpgsql
set search_path = pg_catalog, app
as $$
declare
  found_role text;
begin
  select role into found_role from app.organisation_members
  where organisation_id = target_organisation and user_id = target_user for update;
  if not found then
    raise exception 'This person is not a member of this workspace.' using errcode = 'PT404';
  end if;
  return found_role;
end
$$;
