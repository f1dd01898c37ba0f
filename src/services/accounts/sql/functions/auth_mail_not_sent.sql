-- A failed try: due again at `retry_at`, or failed for good when there is none; only under the
-- lease it was taken with, as auth.mail_sent. A mail voided while it was out (a newer link
-- replaced it) stays void.
create or replace function auth.mail_not_sent(mail bigint, taken uuid, retry_at timestamptz)
returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set next_attempt_at = retry_at, leased_until = null, unfinished = 0, lease = null,
      status = case when retry_at is null then 'failed' else 'pending' end,
      payload = case when retry_at is null then payload - 'token' else payload end
  where id = mail and lease = taken and status = 'pending'
$$;
grant execute on function auth.mail_not_sent(bigint, uuid, timestamptz) to koravent_auth;
