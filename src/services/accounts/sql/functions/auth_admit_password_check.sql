-- Admits one password check of the account with this e-mail from this client (an IPv4 address
-- or an IPv6 /64). Wrong passwords count per client across e-mails and per e-mail and client,
-- each at most `most` within five minutes; and once an e-mail has had `most` failures from
-- anyone, a client that failed on it already is refused too. A client that has not failed on
-- the e-mail is never refused for what other clients did, so the owner's right password gets
-- in while others guess. The check's slots are taken now, as failures, in one step with the
-- counts: however many requests arrive together, none passes a count. A right password gives
-- them back (auth.release_password_check). {slots, user_id, hash, confirmed}; no account: nulls.
create or replace function auth.admit_password_check(email text, client text, most integer)
returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  message constant text := 'Too many sign-in attempts. Try again in a few minutes.';
  email_scope constant text := auth.throttle_subject('email:' || admit_password_check.email);
  pair constant text := auth.throttle_subject('client:' || admit_password_check.client ||
                                              ' email:' || admit_password_check.email);
  client_slot bigint;
  pair_slot bigint;
  failed bigint;
  on_email bigint;
  account auth.users;
begin
  perform auth.tidy();
  -- Always the client before the e-mail, so two checks never wait for each other in a ring.
  client_slot := auth.take_throttle_slot('sign_in_client', 'client:' || admit_password_check.client,
                                         interval '5 minutes', most, message, email_scope);
  perform pg_advisory_xact_lock(hashtextextended('throttle:sign_in_failure:' || email_scope, 0));
  select count(*) filter (where e.subject = pair), count(*) into failed, on_email
  from auth.throttle_events e
  where e.scope = email_scope and e.kind = 'sign_in_failure'
    and e.at > app.request_now() - interval '5 minutes';
  if failed >= most or (failed > 0 and on_email >= most) then
    raise exception '%', message using errcode = 'PT429';
  end if;
  insert into auth.throttle_events (kind, subject, scope, at)
  values ('sign_in_failure', pair, email_scope, app.request_now())
  returning id into pair_slot;
  select * into account from auth.users u where u.email = admit_password_check.email;
  return json_build_object('slots', array[client_slot, pair_slot], 'user_id', account.id,
                           'hash', account.password_hash,
                           'confirmed', account.email_confirmed_at is not null);
end
$$;
grant execute on function auth.admit_password_check(text, text, integer) to koravent_auth;
