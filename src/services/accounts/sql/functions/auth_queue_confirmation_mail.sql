-- Queues the mail of a new sign-up link. Mails to one address go at most once a minute and are
-- never dropped: a mail still waiting takes the newest link (a sender whose lease on it ran out
-- records nothing then); one being delivered finishes, and a new one waits until a minute after
-- it.
create or replace function auth.queue_confirmation_mail(recipient text, link_token text)
returns void
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  waiting bigint;
  last_start timestamptz;
begin
  -- The lease is checked again on the row itself: a sender may take it while this waits for it.
  update auth.mail_outbox m
  set payload = jsonb_build_object('token', link_token), unfinished = 0, lease = null
  where m.id = (select w.id from auth.mail_outbox w
                where w.kind = 'signup_confirmation'
                  and w.recipient = queue_confirmation_mail.recipient and w.status = 'pending'
                  and (w.leased_until is null or w.leased_until <= app.request_now())
                order by w.id limit 1)
    and m.status = 'pending'
    and (m.leased_until is null or m.leased_until <= app.request_now())
  returning m.id into waiting;
  if waiting is not null then
    return;
  end if;
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'signup_confirmation' and m.recipient = queue_confirmation_mail.recipient
    and m.status = 'pending';
  select max(m.claimed_at) into last_start from auth.mail_outbox m
  where m.kind = 'signup_confirmation' and m.recipient = queue_confirmation_mail.recipient;
  insert into auth.mail_outbox (kind, recipient, payload, created_at, next_attempt_at)
  values ('signup_confirmation', queue_confirmation_mail.recipient,
          jsonb_build_object('token', link_token), app.request_now(),
          greatest(app.request_now(), last_start + interval '1 minute'));
end
$$;
