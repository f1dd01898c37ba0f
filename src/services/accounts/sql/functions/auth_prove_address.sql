-- The mailbox's owner proved the address of an unconfirmed account (a sign-up link with a
-- password of the address, or a password reset). The account is confirmed and keeps its
-- workspaces and programmes, but nothing that someone else could have set up in it before the
-- proof outlives it: every earlier session ends, other people's places in its workspaces and its
-- pending invitations go (with their unsent mails), and so do the address's pending sign-ups,
-- its unused sign-up links and the confirmation mails still waiting; the locks on the e-mail are
-- lifted. Gives the number of places and invitations that went (the owner gives them again).
create or replace function auth.prove_address(account uuid) returns integer
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  holder auth.users;
  owned uuid[];
  removed integer := 0;
  changed integer;
begin
  select * into holder from auth.users u where u.id = account for update;
  select coalesce(array_agg(m.organisation_id), '{}') into owned from app.organisation_members m
  where m.user_id = account and m.role = 'owner';
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'organisation_invitation' and m.status = 'pending'
    and m.payload ->> 'invitation_id' in (
      select i.id::text from app.organisation_invitations i
      where i.invited_by = account or i.organisation_id = any(owned));
  update app.organisation_invitations i set revoked_at = app.request_now()
  where (i.invited_by = account or i.organisation_id = any(owned))
    and i.accepted_at is null and i.revoked_at is null;
  get diagnostics changed = row_count;
  removed := removed + changed;
  delete from app.organisation_members m
  where m.organisation_id = any(owned) and m.user_id <> account;
  get diagnostics changed = row_count;
  removed := removed + changed;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
  delete from auth.pending_sign_ups p where p.user_id = account;
  delete from auth.email_links l
  where l.user_id = account and l.purpose = 'signup' and l.used_at is null;
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'signup_confirmation' and m.recipient = holder.email and m.status = 'pending';
  update auth.users u set email_confirmed_at = coalesce(u.email_confirmed_at, app.request_now())
  where u.id = account;
  perform auth.lift_sign_in_locks(holder.email);
  return removed;
end
$$;
