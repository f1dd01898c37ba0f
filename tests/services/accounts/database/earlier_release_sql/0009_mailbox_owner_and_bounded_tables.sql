-- The person who owns a mailbox always ends up owning the account of that address: a sign-up
-- link confirms only together with the account's current password, and what an unproved
-- registrant made goes when someone else takes the address over. Mail leaves under a short
-- lease (no lock held while a server is talked to), mails to one address are coalesced, a
-- throttle's count and its new slot are one step, and old throttle rows and links go.

-- Throttles ------------------------------------------------------------------------------------

alter table auth.throttle_events add column id bigint generated always as identity;
create index throttle_events_at on auth.throttle_events (at);

-- Takes one slot of `kind` for `subject`, or refuses with `message` when `most` were taken within
-- `span`. Callers for one subject wait for each other, so requests arriving together never all
-- pass one count. The slot's id lets a caller give it back.
create function auth.take_throttle_slot(kind text, subject text, span interval, most integer,
                                        message text) returns bigint
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  hashed constant text := auth.throttle_subject(take_throttle_slot.subject);
  slot bigint;
begin
  perform pg_advisory_xact_lock(
    hashtextextended('throttle:' || take_throttle_slot.kind || ':' || hashed, 0));
  if (select count(*) from auth.throttle_events e
      where e.kind = take_throttle_slot.kind and e.subject = hashed
        and e.at > app.request_now() - span) >= most then
    raise exception '%', message using errcode = 'PT429';
  end if;
  insert into auth.throttle_events (kind, subject, at)
  values (take_throttle_slot.kind, hashed, app.request_now())
  returning id into slot;
  return slot;
end
$$;

create index email_links_expiry on auth.email_links (expires_at);
create index email_links_use on auth.email_links (used_at) where used_at is not null;

-- Keeps the throttle and link tables to about a day of traffic: each call drops up to 100 rows
-- of each that are more than a day past (a throttle event, a link used or expired), more than
-- any one request adds. Rows another call is dropping are left to it, so calls never wait on
-- each other.
create function auth.tidy() returns void
language sql
set search_path = pg_catalog, auth, app
as $$
  delete from auth.throttle_events where id in (
    select e.id from auth.throttle_events e
    where e.at <= app.request_now() - interval '1 day'
    order by e.at limit 100
    for update skip locked);
  delete from auth.email_links where id in (
    select l.id from auth.email_links l
    where l.expires_at <= app.request_now() - interval '1 day'
       or l.used_at <= app.request_now() - interval '1 day'
    limit 100
    for update skip locked);
$$;

-- Counts the sign-up attempt of a client address; refuses beyond the hourly limit.
create or replace function auth.admit_sign_up(address text, most integer) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  perform auth.tidy();
  perform auth.take_throttle_slot('sign_up', address, interval '1 hour', most,
                                  'Too many sign-ups from this address. Try again later.');
end
$$;

-- Admits one password check of the account with this e-mail while the client address and the
-- e-mail have each had fewer than `most` failures within five minutes. The check's slots are
-- taken now, as failures, in one step with the count: however many requests arrive together,
-- no more than `most` passwords are checked. A right password gives them back
-- (auth.release_password_check). {slots, user_id, hash, confirmed}; no account: nulls.
create function auth.admit_password_check(email text, address text, most integer) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  message constant text := 'Too many sign-in attempts. Try again in a few minutes.';
  slots bigint[];
  account auth.users;
begin
  perform auth.tidy();
  -- Always the address before the e-mail, so two checks never wait for each other in a ring.
  slots := array[
    auth.take_throttle_slot('sign_in_failure', 'address:' || address, interval '5 minutes', most,
                            message),
    auth.take_throttle_slot('sign_in_failure', 'email:' || admit_password_check.email,
                            interval '5 minutes', most, message)];
  select * into account from auth.users u where u.email = admit_password_check.email;
  return json_build_object('slots', slots, 'user_id', account.id, 'hash', account.password_hash,
                           'confirmed', account.email_confirmed_at is not null);
end
$$;

create function auth.release_password_check(slots bigint[]) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  delete from auth.throttle_events where id = any(slots)
$$;

drop function auth.sign_in_candidate(text, text, integer);
drop function auth.record_sign_in_failure(text, text);

-- Recovery answers alike for every e-mail; only a known account gets a link (one hour). Limited
-- per e-mail and per client address, so no client can have every registered address mailed.
drop function auth.recover(text, text, integer, bytea, text);
create function auth.recover(email text, address text, redirect_to text, per_email integer,
                             per_address integer, link_hash bytea, link_token text) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account uuid;
begin
  perform auth.tidy();
  perform auth.take_throttle_slot('recovery', 'address:' || address, interval '1 hour',
    per_address, 'Too many password reset requests from this address. Try again later.');
  perform auth.take_throttle_slot('recovery', 'email:' || recover.email, interval '1 minute',
    per_email, 'For security purposes, you can only request this once every 60 seconds');
  select u.id into account from auth.users u where u.email = recover.email;
  if account is null then
    return;
  end if;
  insert into auth.email_links (token_hash, user_id, purpose, redirect_to, created_at, expires_at)
  values (link_hash, account, 'recovery', redirect_to, app.request_now(),
          app.request_now() + interval '1 hour');
  insert into auth.mail_outbox (kind, recipient, payload, created_at)
  values ('recovery', recover.email,
          jsonb_build_object('token', link_token, 'redirect_to', redirect_to), app.request_now());
end
$$;

drop function auth.check_throttle(text, text, interval, integer, text);
drop function auth.record_throttle(text, text);

-- What is read back ----------------------------------------------------------------------------

-- Sign-up details are flat texts; anything else that was stored before they were checked is
-- left out of every answer, so an account can always be read back.
create or replace function auth.user_json(account auth.users) returns json
language sql stable
set search_path = pg_catalog, auth
as $$
  select json_build_object(
    'id', account.id, 'email', account.email,
    'user_metadata', (select coalesce(jsonb_object_agg(f.key, f.value), '{}'::jsonb)
                      from jsonb_each(account.user_metadata) f
                      where jsonb_typeof(f.value) = 'string'))
$$;

-- Mail -----------------------------------------------------------------------------------------

alter table auth.mail_outbox
  add column leased_until timestamptz,  -- a sender is delivering the row until then
  add column claimed_at timestamptz,    -- when a sender last took the row
  add column unfinished integer not null default 0;  -- takes that ended without a result
create index mail_outbox_recipient on auth.mail_outbox (recipient, kind);

-- Queues the mail of a new sign-up link. Mails to one address go at most once a minute and are
-- never dropped: a mail still waiting takes the newest link; one being delivered finishes (its
-- link is void now, so it is never tried again) and a new one waits until a minute after it.
create function auth.queue_confirmation_mail(recipient text, link_token text) returns void
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  waiting bigint;
  last_start timestamptz;
begin
  -- The lease is checked again on the row itself: a sender may take it while this waits for it.
  update auth.mail_outbox m set payload = jsonb_build_object('token', link_token), unfinished = 0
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

-- Takes one due mail for `lease` and commits at once: the sender then delivers it holding no
-- lock and records the result. A row whose lease ran out twice without a result (its sender
-- died, perhaps after the server took the mail) is not tried again but failed, so a crash in
-- the middle of a delivery sends one mail at most twice. {id, kind, abandoned} for such a row.
drop function auth.claim_due_mail();
create function auth.claim_due_mail(lease interval) returns json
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
  set leased_until = app.request_now() + lease, claimed_at = app.request_now(),
      attempts = m.attempts + 1, unfinished = m.unfinished + 1
  where m.id = due.id
  returning * into due;
  return json_build_object(
    'id', due.id, 'kind', due.kind, 'recipient', due.recipient, 'payload', due.payload,
    'attempts', due.attempts,
    'age_seconds', floor(extract(epoch from app.request_now() - due.created_at))::bigint,
    'invited_by', (select u.email from app.organisation_invitations i
                   join auth.users u on u.id = i.invited_by
                   where i.id::text = due.payload ->> 'invitation_id'),
    'expires_at', (select i.expires_at from app.organisation_invitations i
                   where i.id::text = due.payload ->> 'invitation_id'));
end
$$;

create or replace function auth.mail_sent(mail bigint) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set status = 'sent', sent_at = app.request_now(), leased_until = null, unfinished = 0,
      payload = payload - 'token'
  where id = mail
$$;

-- A failed try: due again at `retry_at`, or failed for good when there is none. A mail voided
-- while it was out (a newer link replaced it) stays void.
create or replace function auth.mail_not_sent(mail bigint, retry_at timestamptz) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set next_attempt_at = retry_at, leased_until = null, unfinished = 0,
      status = case when retry_at is null then 'failed' else 'pending' end,
      payload = case when retry_at is null then payload - 'token' else payload end
  where id = mail and status = 'pending'
$$;

-- Sign-up and proof of the address --------------------------------------------------------------

-- What an unproved registrant of an address made goes when someone else takes the address over:
-- the workspaces it owns (with their teams, invitations and programmes), its places in other
-- teams, the invitations it sent and their unsent mails, and its sessions.
create function auth.discard_unproved_holdings(account uuid) returns void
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

-- The account registered with an address, as a sign-up needs to know it before it hashes:
-- {confirmed, hash}; null when there is none.
create function auth.registered_account(email text) returns json
language sql stable security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('confirmed', u.email_confirmed_at is not null,
                           'hash', u.password_hash)
  from auth.users u where u.email = registered_account.email
$$;

-- A sign-up. A confirmed address is refused, and with `only_new` (test mode) any registered
-- one. An unconfirmed address takes this sign-up's password and details, its earlier links and
-- sessions end, and what its earlier registrant made goes, unless this sign-up repeats the
-- current password (`kept_hash`: the stored hash the service checked the password against).
-- Every sign-up gets a new link (24 hours), mailed as auth.queue_confirmation_mail allows; a
-- session only with a refresh hash (test mode).
drop function auth.sign_up(text, text, jsonb, bytea, bytea, text, text);
create function auth.sign_up(email text, password_hash text, metadata jsonb, refresh_hash bytea,
                             link_hash bytea, link_token text, redirect_to text, kept_hash text,
                             only_new boolean) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account auth.users;
begin
  insert into auth.users (email, password_hash, user_metadata, created_at)
  values (sign_up.email, sign_up.password_hash, metadata, app.request_now())
  on conflict do nothing
  returning * into account;
  if account.id is null then
    select * into account from auth.users u where u.email = sign_up.email for update;
    if account.email_confirmed_at is not null or only_new then
      raise exception 'User already registered' using errcode = 'PT422';
    end if;
    if kept_hash is null or account.password_hash is distinct from kept_hash then
      perform auth.discard_unproved_holdings(account.id);
    end if;
    update auth.users u set password_hash = sign_up.password_hash, user_metadata = metadata
    where u.id = account.id
    returning * into account;
    delete from auth.email_links l where l.user_id = account.id and l.purpose = 'signup';
    update auth.sessions s set revoked_at = app.request_now()
    where s.user_id = account.id and s.revoked_at is null;
  end if;
  insert into auth.email_links (token_hash, user_id, purpose, redirect_to, created_at, expires_at)
  values (link_hash, account.id, 'signup', redirect_to, app.request_now(),
          app.request_now() + interval '24 hours');
  perform auth.queue_confirmation_mail(account.email, link_token);
  if refresh_hash is null then
    return json_build_object('user', auth.user_json(account));
  end if;
  return json_build_object('user', auth.user_json(account),
                           'session_id', auth.new_session(account.id, refresh_hash));
end
$$;

-- What a link is for and whose address it proves, without using it: the page a mail opens asks
-- before it acts. Null for a link that cannot be used.
drop function auth.email_link_purpose(bytea);
create function auth.email_link_view(link_hash bytea) returns json
language sql stable security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('purpose', l.purpose, 'email', u.email)
  from auth.email_links l join auth.users u on u.id = l.user_id
  where l.token_hash = link_hash and l.used_at is null and l.expires_at > app.request_now()
    and (l.purpose = 'recovery' or u.email_confirmed_at is null)
$$;

-- The password check a sign-up link asks for, admitted and counted like a sign-in's.
create function auth.admit_link_password_check(link_hash bytea, address text, most integer)
returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  holder text;
begin
  select u.email into holder from auth.email_links l join auth.users u on u.id = l.user_id
  where l.token_hash = link_hash and l.purpose = 'signup' and l.used_at is null
    and l.expires_at > app.request_now() and u.email_confirmed_at is null;
  if holder is null then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  return auth.admit_password_check(holder, address, most);
end
$$;

-- Uses a sign-up link whose follower gave the account's password (`checked_hash`: the stored
-- hash it matched, which must still be the account's). The address is confirmed, every earlier
-- session ends, and confirmation mails still waiting are dropped. {redirect_to}.
create function auth.use_signup_link(link_hash bytea, checked_hash text) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
  account auth.users;
begin
  select * into link from auth.email_links l
  where l.token_hash = link_hash and l.purpose = 'signup'
  for update;
  if found then
    select * into account from auth.users u where u.id = link.user_id for update;
  end if;
  if link.id is null or link.used_at is not null or link.expires_at <= app.request_now()
     or account.email_confirmed_at is not null then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  if account.password_hash is distinct from checked_hash then
    raise exception 'Invalid login credentials' using errcode = 'PT401';
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  update auth.users set email_confirmed_at = app.request_now() where id = account.id;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account.id and s.revoked_at is null;
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'signup_confirmation' and m.recipient = account.email and m.status = 'pending';
  return json_build_object('redirect_to', link.redirect_to);
end
$$;

-- Uses a recovery link once. It proves the mailbox but sets no password yet, so it confirms
-- nothing: auth.set_recovered_password does once the new password is in.
drop function auth.use_email_link(bytea);
create function auth.use_recovery_link(link_hash bytea) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
begin
  select * into link from auth.email_links l
  where l.token_hash = link_hash and l.purpose = 'recovery'
  for update;
  if not found or link.used_at is not null or link.expires_at <= app.request_now() then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  return (select json_build_object('link_id', link.id, 'redirect_to', link.redirect_to,
                                   'user', auth.user_json(u))
          from auth.users u where u.id = link.user_id);
end
$$;

-- The new password from a used recovery link, once, within `life` of the link's use; every
-- session of the account ends. On an unconfirmed account the mailbox's owner takes it over:
-- what the unproved registrant made goes, the address is confirmed, and its sign-up links and
-- waiting confirmation mails end.
create or replace function auth.set_recovered_password(link uuid, account uuid,
                                                       password_hash text,
                                                       life interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  holder auth.users;
begin
  update auth.email_links l set password_set_at = app.request_now()
  where l.id = link and l.user_id = account and l.purpose = 'recovery'
    and l.used_at is not null and l.password_set_at is null
    and l.used_at + life > app.request_now();
  if not found then
    raise exception 'This password reset link has expired. Ask for a new one.'
      using errcode = 'PT401';
  end if;
  select * into holder from auth.users u where u.id = account for update;
  if holder.email_confirmed_at is null then
    perform auth.discard_unproved_holdings(account);
    delete from auth.email_links l where l.user_id = account and l.purpose = 'signup';
    update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
    where m.kind = 'signup_confirmation' and m.recipient = holder.email and m.status = 'pending';
  end if;
  update auth.users u
  set password_hash = set_recovered_password.password_hash,
      email_confirmed_at = coalesce(u.email_confirmed_at, app.request_now())
  where u.id = account;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
  return (select auth.user_json(u) from auth.users u where u.id = account);
end
$$;

-- Rotates a refresh token as before; with `confirmed_only` an account whose address is not
-- confirmed gets no new tokens (outside test mode no session exists before the proof).
drop function auth.refresh(bytea, bytea, interval);
create function auth.refresh(old_hash bytea, new_hash bytea, grace interval,
                             confirmed_only boolean) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  token auth.refresh_tokens;
  session auth.sessions;
begin
  select * into token from auth.refresh_tokens where token_hash = old_hash for update;
  if not found then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Not Found');
  end if;
  select * into session from auth.sessions where id = token.session_id for update;
  if session.revoked_at is not null then
    return json_build_object('refused', 'Invalid Refresh Token: Session Revoked');
  end if;
  if token.rotated_at is not null and token.rotated_at + grace < app.request_now() then
    update auth.sessions set revoked_at = app.request_now() where id = session.id;
    return json_build_object('refused', 'Invalid Refresh Token: Already Used');
  end if;
  if token.issued_at + interval '30 days' < app.request_now() then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Expired');
  end if;
  if confirmed_only and exists (select 1 from auth.users u
                                where u.id = session.user_id and u.email_confirmed_at is null) then
    return json_build_object('refused', 'Email not confirmed');
  end if;
  update auth.refresh_tokens set rotated_at = coalesce(rotated_at, app.request_now())
  where token_hash = old_hash;
  insert into auth.refresh_tokens (token_hash, session_id, issued_at)
  values (new_hash, session.id, app.request_now());
  return (select json_build_object('user', auth.user_json(u), 'session_id', session.id)
          from auth.users u where u.id = session.user_id);
end
$$;

-- Invitations ----------------------------------------------------------------------------------

-- The services' one rule for an e-mail address (services/common/email_address.cpp), for the
-- procedures a signed-in caller reaches directly.
create function app.is_email_address(address text) returns boolean
language sql immutable
set search_path = pg_catalog
as $$
  select octet_length(address) <= 254
     and address ~ '^[^@]+@[^@]+\.[^@]+$'
     and address !~ '[\u0001-\u0020\u007f-\u00a0,"<>()\[\]:;\\\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]'
$$;

-- Only a confirmed account invites, and only an address the services take.
create or replace function app.create_organisation_invitation(target_organisation uuid,
                                                              invitee_email text,
                                                              invitee_role text) returns json
language plpgsql security definer
set search_path = pg_catalog, app, auth
as $$
declare
  caller uuid := app.require_caller();
  manager text := app.manager_role(target_organisation);
  address text := lower(btrim(coalesce(invitee_email, '')));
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

-- A team lists confirmed accounts only, and the caller: an unproved account (which holds a
-- session only in test mode) appears in no other workspace's team.
create or replace function app.list_organisation_team(target_organisation uuid) returns json
language plpgsql stable security definer
set search_path = pg_catalog, app, auth
as $$
declare
  result json;
begin
  perform app.require_caller();
  if app.role_in(target_organisation) is null then
    raise exception 'You are not a member of this workspace.' using errcode = 'PT403';
  end if;
  select coalesce(json_agg(entry order by entry_order, entry_created, entry_key), '[]'::json)
  into result
  from (
    select 0 as entry_order, m.created_at as entry_created, m.user_id::text as entry_key,
           json_build_object('user_id', m.user_id, 'email', u.email, 'role', m.role,
                             'status', 'active', 'invitation_id', null,
                             'created_at', m.created_at) as entry
    from app.organisation_members m join auth.users u on u.id = m.user_id
    where m.organisation_id = target_organisation
      and (u.email_confirmed_at is not null or m.user_id = app.current_user_id())
    union all
    select 1, i.created_at, i.id::text,
           json_build_object('user_id', null, 'email', i.email, 'role', i.role,
                             'status', 'pending', 'invitation_id', i.id,
                             'created_at', i.created_at)
    from app.organisation_invitations i
    where i.organisation_id = target_organisation and i.accepted_at is null
      and i.revoked_at is null and i.expires_at > app.request_now()
  ) team;
  return result;
end
$$;

-- What stood before: sessions of unconfirmed accounts end (outside test mode none is opened
-- before the proof any more), and an unconfirmed account keeps no place in a team it does not
-- own. Their own workspaces stay until someone else takes the address over.
update auth.sessions s set revoked_at = now()
from auth.users u
where u.id = s.user_id and u.email_confirmed_at is null and s.revoked_at is null;
delete from app.organisation_members m
using auth.users u
where u.id = m.user_id and u.email_confirmed_at is null and m.role <> 'owner';

grant execute on function
  auth.admit_password_check(text, text, integer),
  auth.release_password_check(bigint[]),
  auth.recover(text, text, text, integer, integer, bytea, text),
  auth.claim_due_mail(interval),
  auth.registered_account(text),
  auth.sign_up(text, text, jsonb, bytea, bytea, text, text, text, boolean),
  auth.email_link_view(bytea),
  auth.admit_link_password_check(bytea, text, integer),
  auth.use_signup_link(bytea, text),
  auth.use_recovery_link(bytea),
  auth.refresh(bytea, bytea, interval, boolean)
to koravent_auth;
