-- One owned workspace for an account that has none, also when two windows ask at once. A name the
-- workspace table cannot hold (under 2 or over 120 characters once trimmed, or a control
-- character, line break or bidirectional control in it) gives the default name rather than
-- leaving the account without a workspace.
create or replace function app.ensure_my_organisation(requested_name text default null) returns json
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  workspace uuid;
  wanted text := regexp_replace(coalesce(requested_name, ''), '^\s+|\s+$', '', 'g');
begin
  perform pg_advisory_xact_lock(hashtextextended('ensure_my_organisation:' || caller::text, 0));
  if not exists (select 1 from app.organisation_members where user_id = caller) then
    insert into app.organisations (name, created_by, created_at)
    values (case when char_length(wanted) between 2 and 120
                   and wanted !~ '[\u0001-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]'
                 then wanted else 'My workspace' end,
            caller, app.request_now())
    returning id into workspace;
    insert into app.organisation_members (organisation_id, user_id, role, created_at)
    values (workspace, caller, 'owner', app.request_now());
  end if;
  return app.my_memberships(caller);
end
$$;
grant execute on function app.ensure_my_organisation(text) to koravent_user;
