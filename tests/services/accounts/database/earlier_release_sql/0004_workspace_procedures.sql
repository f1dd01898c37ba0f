-- Workspace, invitation and team procedures. Each runs as the owner with a fixed search path
-- and takes the caller from the verified claims, never from its arguments.

create function app.my_memberships(caller uuid) returns json
language sql stable
set search_path = pg_catalog, app
as $$
  select coalesce(json_agg(json_build_object(
           'organisation_id', o.id, 'organisation_name', o.name, 'role', m.role)
           order by m.created_at, o.id), '[]'::json)
  from app.organisation_members m join app.organisations o on o.id = m.organisation_id
  where m.user_id = caller
$$;

create function app.list_my_organisations() returns json
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select app.my_memberships(app.require_caller())
$$;

-- One owned workspace for an account that has none, also when two windows ask at once.
create function app.ensure_my_organisation(requested_name text default null) returns json
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  workspace uuid;
begin
  perform pg_advisory_xact_lock(hashtextextended('ensure_my_organisation:' || caller::text, 0));
  if not exists (select 1 from app.organisation_members where user_id = caller) then
    insert into app.organisations (name, created_by, created_at)
    values (coalesce(nullif(btrim(requested_name), ''), 'My workspace'), caller,
            app.request_now())
    returning id into workspace;
    insert into app.organisation_members (organisation_id, user_id, role, created_at)
    values (workspace, caller, 'owner', app.request_now());
  end if;
  return app.my_memberships(caller);
end
$$;

create function app.caller_email() returns text
language sql stable
set search_path = pg_catalog, auth, app
as $$
  select email from auth.users where id = app.require_caller()
$$;

create function app.list_my_pending_invitations() returns json
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select coalesce(json_agg(json_build_object(
           'id', i.id, 'organisation_name', o.name, 'role', i.role, 'expires_at', i.expires_at)
           order by i.created_at, i.id), '[]'::json)
  from app.organisation_invitations i join app.organisations o on o.id = i.organisation_id
  where i.email = app.caller_email()
    and i.accepted_at is null and i.revoked_at is null and i.expires_at > app.request_now()
    and app.role_in(i.organisation_id) is null
$$;

create function app.accept_organisation_invitation(invitation_id uuid) returns json
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  invitation app.organisation_invitations;
begin
  select * into invitation from app.organisation_invitations i
  where i.id = accept_organisation_invitation.invitation_id for update;
  if not found or invitation.email <> app.caller_email() then
    raise exception 'This invitation was not found.' using errcode = 'PT404';
  end if;
  if invitation.accepted_at is not null or invitation.revoked_at is not null then
    raise exception 'This invitation has already been used.' using errcode = 'PT409';
  end if;
  if invitation.expires_at <= app.request_now() then
    raise exception 'This invitation has expired.' using errcode = 'PT410';
  end if;
  update app.organisation_invitations set accepted_at = app.request_now()
  where id = invitation.id;
  insert into app.organisation_members (organisation_id, user_id, role, created_at)
  values (invitation.organisation_id, caller, invitation.role, app.request_now())
  on conflict do nothing;
  return to_json(invitation.organisation_id::text);
end
$$;

-- The caller's role where they manage the team: owner or admin, else refused.
create function app.manager_role(target_organisation uuid) returns text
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

-- The locks on one entry of the team: never one's own or the owner's row, and an admin never
-- touches another admin's row or invitation.
create function app.check_entry_lock(manager text, caller uuid, target_user uuid,
                                     target_role text) returns void
language plpgsql immutable
set search_path = pg_catalog, app
as $$
begin
  if target_user = caller then
    raise exception 'You cannot change your own access.' using errcode = 'PT403';
  end if;
  if target_role = 'owner' then
    raise exception 'The workspace owner cannot be changed.' using errcode = 'PT403';
  end if;
  if manager = 'admin' and target_role = 'admin' then
    raise exception 'Administrators cannot change other administrators.' using errcode = 'PT403';
  end if;
end
$$;

-- A role that may be handed out by this manager.
create function app.check_granted_role(manager text, next_role text) returns void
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

-- A member's role, locked for the change that follows; refused when they are not a member.
create function app.locked_member_role(target_organisation uuid, target_user uuid) returns text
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

create function app.list_organisation_team(target_organisation uuid) returns json
language plpgsql stable security definer
set search_path = pg_catalog, app, auth
as $$
declare
  result json;
begin
  perform app.require_caller();
  if app.role_in(target_organisation) is null then
    raise exception 'You are not a member of this workspace.' using errcode = 'PT403';
  end if;
  select coalesce(json_agg(entry order by entry_order, entry_created, entry_key), '[]'::json)
  into result
  from (
    select 0 as entry_order, m.created_at as entry_created, m.user_id::text as entry_key,
           json_build_object('user_id', m.user_id, 'email', u.email, 'role', m.role,
                             'status', 'active', 'invitation_id', null,
                             'created_at', m.created_at) as entry
    from app.organisation_members m join auth.users u on u.id = m.user_id
    where m.organisation_id = target_organisation
    union all
    select 1, i.created_at, i.id::text,
           json_build_object('user_id', null, 'email', i.email, 'role', i.role,
                             'status', 'pending', 'invitation_id', i.id,
                             'created_at', i.created_at)
    from app.organisation_invitations i
    where i.organisation_id = target_organisation and i.accepted_at is null
      and i.revoked_at is null and i.expires_at > app.request_now()
  ) team;
  return result;
end
$$;

create function app.update_organisation_member_role(target_organisation uuid, target_user uuid,
                                                    next_role text) returns void
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
begin
  perform app.check_entry_lock(manager, caller, target_user,
                               app.locked_member_role(target_organisation, target_user));
  perform app.check_granted_role(manager, next_role);
  update app.organisation_members set role = next_role
  where organisation_id = target_organisation and user_id = target_user;
end
$$;

create function app.remove_organisation_team_entry(target_organisation uuid,
                                                   target_user uuid default null,
                                                   target_invitation uuid default null)
returns void
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
  target_role text;
begin
  if target_user is not null then
    perform app.check_entry_lock(manager, caller, target_user,
                                 app.locked_member_role(target_organisation, target_user));
    delete from app.organisation_members
    where organisation_id = target_organisation and user_id = target_user;
  elsif target_invitation is not null then
    select role into target_role from app.organisation_invitations
    where id = target_invitation and organisation_id = target_organisation
      and accepted_at is null and revoked_at is null
    for update;
    if not found then
      raise exception 'This invitation was not found.' using errcode = 'PT404';
    end if;
    perform app.check_entry_lock(manager, caller, null, target_role);
    update app.organisation_invitations set revoked_at = app.request_now()
    where id = target_invitation;
  else
    raise exception 'Choose a person or an invitation to remove.' using errcode = 'PT400';
  end if;
end
$$;

-- Invitations last 14 days, as the help pages tell users. Inviting an e-mail that already has
-- an open invitation renews it with the new role.
create function app.create_organisation_invitation(target_organisation uuid, invitee_email text,
                                                   invitee_role text) returns json
language plpgsql security definer
set search_path = pg_catalog, app, auth
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
  address text := lower(btrim(coalesce(invitee_email, '')));
  open_invitation app.organisation_invitations;
  invitation uuid;
begin
  if address !~ '^[^\s@]+@[^\s@]+\.[^\s@]+$' or char_length(address) > 320 then
    raise exception 'Enter a valid email address.' using errcode = 'PT400';
  end if;
  perform app.check_granted_role(manager, invitee_role);
  if exists (select 1 from app.organisation_members m join auth.users u on u.id = m.user_id
             where m.organisation_id = target_organisation and u.email = address) then
    raise exception 'This person is already a member of this workspace.' using errcode = 'PT409';
  end if;
  select * into open_invitation from app.organisation_invitations
  where organisation_id = target_organisation and email = address
    and accepted_at is null and revoked_at is null
  for update;
  if found then
    perform app.check_entry_lock(manager, caller, null, open_invitation.role);
    update app.organisation_invitations
    set role = invitee_role, invited_by = caller, created_at = app.request_now(),
        expires_at = app.request_now() + interval '14 days'
    where id = open_invitation.id;
    invitation := open_invitation.id;
  else
    insert into app.organisation_invitations
      (organisation_id, email, role, invited_by, created_at, expires_at)
    values (target_organisation, address, invitee_role, caller, app.request_now(),
            app.request_now() + interval '14 days')
    returning id into invitation;
  end if;
  insert into auth.mail_outbox (kind, recipient, payload, created_at)
  select 'organisation_invitation', address,
         jsonb_build_object('invitation_id', invitation, 'organisation_name', o.name,
                            'role', invitee_role),
         app.request_now()
  from app.organisations o where o.id = target_organisation;
  return json_build_object('invitation_id', invitation);
end
$$;

grant execute on function
  app.list_my_organisations(),
  app.ensure_my_organisation(text),
  app.list_my_pending_invitations(),
  app.accept_organisation_invitation(uuid),
  app.list_organisation_team(uuid),
  app.update_organisation_member_role(uuid, uuid, text),
  app.remove_organisation_team_entry(uuid, uuid, uuid),
  app.create_organisation_invitation(uuid, text, text)
to koravent_user;
