-- A member sees the memberships of its workspaces; they change only through the procedures.
drop policy if exists members_read on app.organisation_members;
create policy members_read on app.organisation_members for select to koravent_user
  using (app.role_in(organisation_id) is not null);
