-- Mail leaves the outbox through the service's sender, and addresses are proved only through a
-- mailed one-time link. A link's token is kept as its SHA-256 in auth.email_links; the outbox
-- row carries the token itself only until its mail is sent.

alter table auth.mail_outbox
  add column status text not null default 'pending'
    check (status in ('pending', 'sent', 'failed', 'void')),
  add column attempts integer not null default 0,
  add column next_attempt_at timestamptz,  -- null: due at once
  add column sent_at timestamptz;
create index mail_outbox_due on auth.mail_outbox (id) where status = 'pending';

create table auth.email_links (
  id uuid primary key default gen_random_uuid(),
  token_hash bytea not null unique,
  user_id uuid not null references auth.users on delete cascade,
  purpose text not null check (purpose in ('signup', 'recovery')),
  redirect_to text,
  created_at timestamptz not null,
  expires_at timestamptz not null,
  used_at timestamptz,
  password_set_at timestamptz  -- recovery: the one password change it allowed
);
create index on auth.email_links (user_id, purpose);
revoke all on auth.email_links from public;

-- Confirmation links mailed before links had their own table stay valid for a day; recovery
-- mails queued then had no link at all and are not sent.
insert into auth.email_links (token_hash, user_id, purpose, created_at, expires_at)
select u.confirmation_hash, u.id, 'signup', now(), now() + interval '1 day'
from auth.users u where u.confirmation_hash is not null and u.email_confirmed_at is null;
update auth.users set confirmation_hash = null where confirmation_hash is not null;
update auth.mail_outbox set status = 'void' where kind = 'recovery';

-- The old sign-up confirmed an address at once without proof.
drop function if exists auth.sign_up(text, text, jsonb, bytea, bytea, text);

-- Every sign-up mails a confirmation link (24 hours). With a refresh hash the account is also
-- signed in at once (the service runs without --confirm-email), its address still unproved.
-- An address that is already confirmed is refused as before. An unconfirmed one takes the
-- newest sign-up's password and details, its older link and sessions end, and a new link is
-- mailed; within a minute of the last link nothing changes, so nobody can flood a mailbox.
create function auth.sign_up(email text, password_hash text, metadata jsonb,
                                       refresh_hash bytea, link_hash bytea, link_token text,
                                       redirect_to text) returns json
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
    if account.email_confirmed_at is not null then
      raise exception 'User already registered' using errcode = 'PT422';
    end if;
    if exists (select 1 from auth.email_links l
               where l.user_id = account.id and l.purpose = 'signup'
                 and l.created_at > app.request_now() - interval '1 minute') then
      return json_build_object('user', auth.user_json(account));
    end if;
    update auth.users u set password_hash = sign_up.password_hash,
                            user_metadata = metadata
    where u.id = account.id returning * into account;
    delete from auth.email_links l where l.user_id = account.id and l.purpose = 'signup';
    update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
    where m.kind = 'signup_confirmation' and m.recipient = account.email
      and m.status = 'pending';
    update auth.sessions s set revoked_at = app.request_now()
    where s.user_id = account.id and s.revoked_at is null;
  end if;
  insert into auth.email_links (token_hash, user_id, purpose, redirect_to, created_at, expires_at)
  values (link_hash, account.id, 'signup', redirect_to, app.request_now(),
          app.request_now() + interval '24 hours');
  insert into auth.mail_outbox (kind, recipient, payload, created_at)
  values ('signup_confirmation', account.email, jsonb_build_object('token', link_token),
          app.request_now());
  if refresh_hash is null then
    return json_build_object('user', auth.user_json(account));
  end if;
  return json_build_object('user', auth.user_json(account),
                           'session_id', auth.new_session(account.id, refresh_hash));
end
$$;

-- Recovery answers alike for every e-mail; only a known account gets a link (one hour).
drop function if exists auth.recover(text, text, integer);
create function auth.recover(email text, redirect_to text, most integer, link_hash bytea,
                             link_token text) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account uuid;
begin
  perform auth.check_throttle('recovery', 'email:' || recover.email, interval '1 minute', most,
    'For security purposes, you can only request this once every 60 seconds');
  perform auth.record_throttle('recovery', 'email:' || recover.email);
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

-- What a link is for, without using it: the page a mail opens asks before it acts.
create function auth.email_link_purpose(link_hash bytea) returns text
language sql stable security definer
set search_path = pg_catalog, auth, app
as $$
  select l.purpose from auth.email_links l
  where l.token_hash = link_hash and l.used_at is null and l.expires_at > app.request_now()
$$;

-- Uses a link once. Any mailed link proves the address, so it confirms the account too.
drop function if exists auth.confirm_email(bytea);
create function auth.use_email_link(link_hash bytea) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
  account auth.users;
begin
  select * into link from auth.email_links l where l.token_hash = link_hash for update;
  if not found or link.used_at is not null or link.expires_at <= app.request_now() then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  update auth.users u set email_confirmed_at = coalesce(u.email_confirmed_at, app.request_now())
  where u.id = link.user_id returning * into account;
  return json_build_object('link_id', link.id, 'purpose', link.purpose,
                           'redirect_to', link.redirect_to, 'user', auth.user_json(account));
end
$$;

-- The new password from a used recovery link, once, within `life` of the link's use; every
-- session of the account ends.
create function auth.set_recovered_password(link uuid, account uuid, password_hash text,
                                            life interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  update auth.email_links l set password_set_at = app.request_now()
  where l.id = link and l.user_id = account and l.purpose = 'recovery'
    and l.used_at is not null and l.password_set_at is null
    and l.used_at + life > app.request_now();
  if not found then
    raise exception 'This password reset link has expired. Ask for a new one.'
      using errcode = 'PT401';
  end if;
  update auth.users u set password_hash = set_recovered_password.password_hash
  where u.id = account;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
  return (select auth.user_json(u) from auth.users u where u.id = account);
end
$$;

-- The sender's side. A due mail is claimed with its row locked until the sender's transaction
-- ends, so several service instances never send one mail twice.
create function auth.claim_due_mail() returns json
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  with due as (
    select m.* from auth.mail_outbox m
    where m.status = 'pending'
      and (m.next_attempt_at is null or m.next_attempt_at <= app.request_now())
    order by m.id limit 1
    for update skip locked)
  select json_build_object(
           'id', due.id, 'kind', due.kind, 'recipient', due.recipient, 'payload', due.payload,
           'attempts', due.attempts, 'created_at', due.created_at,
           'invited_by', (select u.email from app.organisation_invitations i
                          join auth.users u on u.id = i.invited_by
                          where i.id::text = due.payload ->> 'invitation_id'),
           'expires_at', (select i.expires_at from app.organisation_invitations i
                          where i.id::text = due.payload ->> 'invitation_id'))
  from due
$$;

create function auth.mail_sent(mail bigint) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox set status = 'sent', sent_at = app.request_now(),
                              attempts = attempts + 1, payload = payload - 'token'
  where id = mail
$$;

-- A failed try: due again at `retry_at`, or failed for good when there is none.
create function auth.mail_not_sent(mail bigint, retry_at timestamptz) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  update auth.mail_outbox
  set attempts = attempts + 1, next_attempt_at = retry_at,
      status = case when retry_at is null then 'failed' else 'pending' end,
      payload = case when retry_at is null then payload - 'token' else payload end
  where id = mail
$$;

-- Invitations are for the owner of the address: an account whose address is not confirmed
-- sees none and can accept none.
create function app.caller_confirmed_email() returns text
language sql stable
set search_path = pg_catalog, auth, app
as $$
  select email from auth.users where id = app.require_caller() and email_confirmed_at is not null
$$;

create or replace function app.list_my_pending_invitations() returns json
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select coalesce(json_agg(json_build_object(
           'id', i.id, 'organisation_name', o.name, 'role', i.role, 'expires_at', i.expires_at)
           order by i.created_at, i.id), '[]'::json)
  from app.organisation_invitations i join app.organisations o on o.id = i.organisation_id
  where i.email = app.caller_confirmed_email()
    and i.accepted_at is null and i.revoked_at is null and i.expires_at > app.request_now()
    and app.role_in(i.organisation_id) is null
$$;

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

grant execute on function
  auth.sign_up(text, text, jsonb, bytea, bytea, text, text),
  auth.recover(text, text, integer, bytea, text),
  auth.email_link_purpose(bytea),
  auth.use_email_link(bytea),
  auth.set_recovered_password(uuid, uuid, text, interval),
  auth.claim_due_mail(),
  auth.mail_sent(bigint),
  auth.mail_not_sent(bigint, timestamptz)
to koravent_auth;
