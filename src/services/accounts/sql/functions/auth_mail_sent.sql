-- A mail went: its row is done and its token is dropped.
create or replace function auth.mail_sent(mail bigint) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set status = 'sent', sent_at = app.request_now(), leased_until = null, unfinished = 0,
      payload = payload - 'token'
  where id = mail
$$;
grant execute on function auth.mail_sent(bigint) to koravent_auth;
