-- Who may read and change what. The request role gets table rights only where a row policy
-- narrows them; memberships and invitations change only through the procedures.
alter table app.organisations enable row level security;
alter table app.organisation_members enable row level security;
alter table app.organisation_invitations enable row level security;
alter table app.programmes enable row level security;

grant select, update (name) on app.organisations to koravent_user;
create policy organisations_read on app.organisations for select to koravent_user
  using (app.role_in(id) is not null);
create policy organisations_rename on app.organisations for update to koravent_user
  using (app.role_in(id) in ('owner', 'admin'))
  with check (app.role_in(id) in ('owner', 'admin'));

grant select on app.organisation_members to koravent_user;
create policy members_read on app.organisation_members for select to koravent_user
  using (app.role_in(organisation_id) is not null);

grant select, insert,
  update (name, event_date, start_time, status, items, auto_start, auto_stop, client_created_at,
          client_updated_at, deleted_at)
  on app.programmes to koravent_user;
create policy programmes_read on app.programmes for select to koravent_user
  using (app.role_in(organisation_id) is not null);
create policy programmes_add on app.programmes for insert to koravent_user
  with check (app.role_in(organisation_id) in ('owner', 'admin', 'planner'));
create policy programmes_change on app.programmes for update to koravent_user
  using (app.role_in(organisation_id) in ('owner', 'admin', 'planner'))
  with check (app.role_in(organisation_id) in ('owner', 'admin', 'planner'));

-- A new programme belongs to whoever adds it, whatever the row says; an upsert never changes
-- the stored author, so a planner editing a colleague's programme is not refused.
create function app.programme_author() returns trigger
language plpgsql
set search_path = pg_catalog, app
as $$
begin
  new.created_by := coalesce(app.current_user_id(), new.created_by);
  return new;
end
$$;
grant execute on function app.programme_author() to koravent_user;
create trigger programmes_author before insert on app.programmes
  for each row execute function app.programme_author();
