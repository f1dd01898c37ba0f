-- What an unproved registrant of an address made goes when someone else takes the address over:
-- the workspaces it owns (with their teams, invitations and programmes), its places in other
-- teams, the invitations it sent and their unsent mails, and its sessions.
create or replace function auth.discard_unproved_holdings(account uuid) returns void
language plpgsql
set search_path = pg_catalog, auth, app
as $$
begin
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'organisation_invitation' and m.status = 'pending'
    and m.payload ->> 'invitation_id' in (
      select i.id::text from app.organisation_invitations i
      where i.invited_by = account
         or i.organisation_id in (select o.organisation_id from app.organisation_members o
                                  where o.user_id = account and o.role = 'owner'));
  update app.organisation_invitations i set revoked_at = app.request_now()
  where i.invited_by = account and i.accepted_at is null and i.revoked_at is null;
  delete from app.organisations o
  where o.id in (select m.organisation_id from app.organisation_members m
                 where m.user_id = account and m.role = 'owner');
  delete from app.organisation_members m where m.user_id = account;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
end
$$;
