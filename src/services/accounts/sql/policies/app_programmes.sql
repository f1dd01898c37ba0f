-- Every member reads a workspace's programmes; owners, administrators and planners add and
-- change them.
drop policy if exists programmes_read on app.programmes;
create policy programmes_read on app.programmes for select to koravent_user
  using (app.role_in(organisation_id) is not null);
drop policy if exists programmes_add on app.programmes;
create policy programmes_add on app.programmes for insert to koravent_user
  with check (app.role_in(organisation_id) in ('owner', 'admin', 'planner'));
drop policy if exists programmes_change on app.programmes;
create policy programmes_change on app.programmes for update to koravent_user
  using (app.role_in(organisation_id) in ('owner', 'admin', 'planner'))
  with check (app.role_in(organisation_id) in ('owner', 'admin', 'planner'));
