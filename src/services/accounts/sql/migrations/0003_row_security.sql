-- Who may read and change what. The request role gets table rights only where a row policy
-- narrows them (sql/policies/); memberships and invitations change only through the procedures.
alter table app.organisations enable row level security;
alter table app.organisation_members enable row level security;
alter table app.organisation_invitations enable row level security;
alter table app.programmes enable row level security;

grant select, update (name) on app.organisations to koravent_user;
grant select on app.organisation_members to koravent_user;
grant select, insert,
  update (name, event_date, start_time, status, items, auto_start, auto_stop, client_created_at,
          client_updated_at, deleted_at)
  on app.programmes to koravent_user;
