-- The person who owns a mailbox always ends up owning the account of that address: a sign-up
-- link confirms only together with the account's current password, and what an unproved
-- registrant made goes when someone else takes the address over. Mail leaves under a short
-- lease (no lock held while a server is talked to), mails to one address are coalesced, a
-- throttle's count and its new slot are one step, and old throttle rows and links go.

-- Throttles: a slot has an id (its caller can give it back), and rows older than a day are
-- found by their time.
alter table auth.throttle_events add column id bigint generated always as identity;
create index throttle_events_at on auth.throttle_events (at);

create index email_links_expiry on auth.email_links (expires_at);
create index email_links_use on auth.email_links (used_at) where used_at is not null;

-- A password check is admitted and counted in one step (auth.admit_password_check), recovery is
-- limited per client address too, and the throttle is counted and taken in one step
-- (auth.take_throttle_slot).
drop function if exists auth.sign_in_candidate(text, text, integer);
drop function if exists auth.record_sign_in_failure(text, text);
drop function if exists auth.recover(text, text, integer, bytea, text);
drop function if exists auth.check_throttle(text, text, interval, integer, text);
drop function if exists auth.record_throttle(text, text);

-- Mail
alter table auth.mail_outbox
  add column leased_until timestamptz,  -- a sender is delivering the row until then
  add column claimed_at timestamptz,    -- when a sender last took the row
  add column unfinished integer not null default 0;  -- takes that ended without a result
create index mail_outbox_recipient on auth.mail_outbox (recipient, kind);

-- A due mail is taken under a lease (auth.claim_due_mail(interval)); a sign-up knows the
-- account's current password (auth.sign_up with kept_hash and only_new); a link is looked at
-- (auth.email_link_view) and used by its purpose (auth.use_signup_link, auth.use_recovery_link);
-- a refresh can be refused to an unconfirmed account (auth.refresh with confirmed_only).
drop function if exists auth.claim_due_mail();
drop function if exists auth.sign_up(text, text, jsonb, bytea, bytea, text, text);
drop function if exists auth.email_link_purpose(bytea);
drop function if exists auth.use_email_link(bytea);
drop function if exists auth.refresh(bytea, bytea, interval);

-- What stood before: sessions of unconfirmed accounts end (outside test mode none is opened
-- before the proof any more), and an unconfirmed account keeps no place in a team it does not
-- own. Their own workspaces stay until someone else takes the address over.
update auth.sessions s set revoked_at = now()
from auth.users u
where u.id = s.user_id and u.email_confirmed_at is null and s.revoked_at is null;
delete from app.organisation_members m
using auth.users u
where u.id = m.user_id and u.email_confirmed_at is null and m.role <> 'owner';
