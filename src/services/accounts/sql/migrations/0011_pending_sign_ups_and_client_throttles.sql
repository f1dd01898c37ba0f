-- Nothing changes without proof: a sign-up of an unconfirmed address waits beside the account
-- (auth.pending_sign_ups) until the mailbox's owner confirms it; links are no longer voided by a
-- later sign-up. Sign-in failures count per e-mail and client and per client (each row keeps the
-- e-mail it was about as its scope, so that a reset lifts them all). A mail's result is recorded
-- only by the sender that holds its lease. Addresses fold by Unicode's lower case, the same in
-- the services, the database and the program; workspace names stay on one line.

-- The sign-ups of an unconfirmed address after its first: each with its own password and
-- details, one per client, a few per address, for a day.
create table auth.pending_sign_ups (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  client text not null,
  password_hash text not null,
  user_metadata jsonb not null default '{}',
  created_at timestamptz not null,
  expires_at timestamptz not null
);
create index on auth.pending_sign_ups (user_id, created_at);
create index pending_sign_ups_expiry on auth.pending_sign_ups (expires_at);
revoke all on auth.pending_sign_ups from public;

-- A throttle row about an e-mail keeps the e-mail's subject hash as its scope. Rows counted the
-- old way (per address and per e-mail, without a scope) are read by no count any more and go
-- with the day's tidying.
alter table auth.throttle_events add column scope text;
create index throttle_events_scope on auth.throttle_events (scope, kind, at)
  where scope is not null;

-- The sender that took a mail, and only it, records what became of it.
alter table auth.mail_outbox add column lease uuid;

-- Unicode's lower case, whatever the database's own locale (the services fold the same way).
alter table auth.users add constraint users_email_folded
  check (email = lower(email collate "und-x-icu")) not valid;

-- Workspace names hold no control characters, line breaks or bidirectional controls, as
-- sign-up details do not; names that held them get a space instead.
update app.organisations
set name = regexp_replace(name, '[\u0001-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]', ' ', 'g')
where name ~ '[\u0001-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]';
alter table app.organisations add constraint organisations_name_one_line
  check (name !~ '[\u0001-\u001f\u007f-\u009f\u2028\u2029\u202a-\u202e\u2066-\u2069]');

-- Forms that go: a sign-up no longer takes an address over, a password check counts per e-mail
-- and client, a link's check offers each pending sign-up, and mail results carry their lease.
drop function if exists auth.sign_up(text, text, jsonb, bytea, bytea, text, text, text, boolean);
drop function if exists auth.discard_unproved_holdings(uuid);
drop function if exists auth.use_signup_link(bytea, text);
drop function if exists auth.mail_sent(bigint);
drop function if exists auth.mail_not_sent(bigint, timestamptz);
drop function if exists auth.take_throttle_slot(text, text, interval, integer, text);
drop function if exists auth.admit_password_check(text, text, integer);
drop function if exists auth.admit_link_password_check(bytea, text, integer);
