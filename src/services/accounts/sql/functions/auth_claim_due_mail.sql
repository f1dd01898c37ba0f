-- Takes one due mail for `lease` and commits at once: the sender then delivers it holding no
-- lock and records the result. A row whose lease ran out twice without a result (its sender
-- died, perhaps after the server took the mail) is not tried again but failed, so a crash in
-- the middle of a delivery sends one mail at most twice. {id, kind, abandoned} for such a row.
-- The take's `lease` is what the result is recorded under (auth.mail_sent, auth.mail_not_sent):
-- a sender whose lease ran out, or whose row took a newer link meanwhile, records nothing.
create or replace function auth.claim_due_mail(lease interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  due auth.mail_outbox;
begin
  select * into due from auth.mail_outbox m
  where m.status = 'pending'
    and (m.next_attempt_at is null or m.next_attempt_at <= app.request_now())
    and (m.leased_until is null or m.leased_until <= app.request_now())
  order by m.id limit 1
  for update skip locked;
  if not found then
    return null;
  end if;
  if due.unfinished >= 2 then
    update auth.mail_outbox m
    set status = 'failed', leased_until = null, payload = m.payload - 'token'
    where m.id = due.id;
    return json_build_object('id', due.id, 'kind', due.kind, 'abandoned', true);
  end if;
  update auth.mail_outbox m
  set leased_until = app.request_now() + claim_due_mail.lease, claimed_at = app.request_now(),
      attempts = m.attempts + 1, unfinished = m.unfinished + 1, lease = gen_random_uuid()
  where m.id = due.id
  returning * into due;
  return json_build_object(
    'id', due.id, 'kind', due.kind, 'recipient', due.recipient, 'payload', due.payload,
    'lease', due.lease,
    'attempts', due.attempts,
    'age_seconds', floor(extract(epoch from app.request_now() - due.created_at))::bigint,
    'invited_by', (select u.email from app.organisation_invitations i
                   join auth.users u on u.id = i.invited_by
                   where i.id::text = due.payload ->> 'invitation_id'),
    'expires_at', (select i.expires_at from app.organisation_invitations i
                   where i.id::text = due.payload ->> 'invitation_id'));
end
$$;
grant execute on function auth.claim_due_mail(interval) to koravent_auth;
