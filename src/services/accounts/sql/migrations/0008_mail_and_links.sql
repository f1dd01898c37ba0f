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

-- The old sign-up confirmed an address at once without proof, the old recovery mailed no link,
-- and an address is proved only through a mailed link now.
drop function if exists auth.sign_up(text, text, jsonb, bytea, bytea, text);
drop function if exists auth.recover(text, text, integer);
drop function if exists auth.confirm_email(bytea);
