-- A member sees its workspaces; owners and administrators rename them.
drop policy if exists organisations_read on app.organisations;
create policy organisations_read on app.organisations for select to koravent_user
  using (app.role_in(id) is not null);
drop policy if exists organisations_rename on app.organisations;
create policy organisations_rename on app.organisations for update to koravent_user
  using (app.role_in(id) in ('owner', 'admin'))
  with check (app.role_in(id) in ('owner', 'admin'));
