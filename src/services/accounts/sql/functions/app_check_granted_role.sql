-- A role that may be handed out by this manager.
create or replace function app.check_granted_role(manager text, next_role text) returns void
language plpgsql immutable
set search_path = pg_catalog, app
as $$
begin
  if next_role = 'owner' then
    raise exception 'The owner role cannot be granted.' using errcode = 'PT403';
  end if;
  if next_role is null or next_role not in ('admin', 'planner', 'operator', 'viewer') then
    raise exception 'Choose a valid role.' using errcode = 'PT400';
  end if;
  if next_role = 'admin' and manager <> 'owner' then
    raise exception 'Only the workspace owner can grant administrator access.'
      using errcode = 'PT403';
  end if;
end
$$;
