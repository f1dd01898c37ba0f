-- The caller's role where they manage the team: owner or admin, else refused.
create or replace function app.manager_role(target_organisation uuid) returns text
language plpgsql stable
set search_path = pg_catalog, app
as $$
declare
  mine text := app.role_in(target_organisation);
begin
  if mine is null or mine not in ('owner', 'admin') then
    raise exception 'Only workspace owners and administrators can manage the team.'
      using errcode = 'PT403';
  end if;
  return mine;
end
$$;
