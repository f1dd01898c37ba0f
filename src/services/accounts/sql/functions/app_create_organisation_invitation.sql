-- Invites an address to a workspace for 14 days, as the help pages tell users; inviting an address
-- that already has an open invitation renews it with the new role. Only a confirmed account
-- invites, and only an address the services take.
create or replace function app.create_organisation_invitation(target_organisation uuid,
                                                              invitee_email text, invitee_role text)
returns json
language plpgsql security definer
set search_path = pg_catalog, app, auth
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
  -- Unicode's lower case whatever the database's locale, as the services fold addresses.
  address text := lower(btrim(coalesce(invitee_email, '')) collate "und-x-icu");
  open_invitation app.organisation_invitations;
  invitation uuid;
begin
  if app.caller_confirmed_email() is null then
    raise exception 'Confirm your email address first: open the link we emailed you.'
      using errcode = 'PT403';
  end if;
  if not app.is_email_address(address) then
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
grant execute on function app.create_organisation_invitation(uuid, text, text) to koravent_user;
