-- Accepts an invitation to the caller's confirmed address: the caller joins its workspace with its
-- role. Invitations are for the owner of the address, so an account whose address is not confirmed
-- accepts none.
create or replace function app.accept_organisation_invitation(invitation_id uuid) returns json
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  confirmed_email text := app.caller_confirmed_email();
  invitation app.organisation_invitations;
begin
  if confirmed_email is null then
    raise exception 'Confirm your email address first: open the link we emailed you.'
      using errcode = 'PT403';
  end if;
  select * into invitation from app.organisation_invitations i
  where i.id = accept_organisation_invitation.invitation_id for update;
  if not found or invitation.email <> confirmed_email then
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
grant execute on function app.accept_organisation_invitation(uuid) to koravent_user;
