-- A mail went: its row is done and its token is dropped; only under the lease it was taken with
-- (auth.claim_due_mail), so a late result never closes a row that took a newer link meanwhile
-- or that another sender took again.
create or replace function auth.mail_sent(mail bigint, taken uuid) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set status = 'sent', sent_at = app.request_now(), leased_until = null, unfinished = 0,
      payload = payload - 'token', lease = null
  where id = mail and lease = taken and status = 'pending'
$$;
grant execute on function auth.mail_sent(bigint, uuid) to koravent_auth;
