-- A new programme belongs to whoever adds it, whatever the row says; an upsert never changes
-- the stored author, so a planner editing a colleague's programme is not refused.
create or replace function app.programme_author() returns trigger
language plpgsql
set search_path = pg_catalog, app
as $$
begin
  new.created_by := coalesce(app.current_user_id(), new.created_by);
  return new;
end
$$;
grant execute on function app.programme_author() to koravent_user;
