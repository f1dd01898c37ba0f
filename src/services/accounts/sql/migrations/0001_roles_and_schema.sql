-- Roles, schemas and tables. The owner (who runs this) owns everything; the service logs in as
-- koravent_service, which owns nothing and can only switch to koravent_user (a signed-in
-- request, row-level security applies) or koravent_auth (the sign-in procedures).
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'koravent_user') then
    create role koravent_user nologin;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'koravent_auth') then
    create role koravent_auth nologin;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'koravent_service') then
    create role koravent_service login noinherit;
  end if;
end
$$;
grant koravent_user, koravent_auth to koravent_service;

-- Nothing is callable unless granted below.
alter default privileges revoke execute on functions from public;
revoke create on schema public from public;

create schema app;
create schema auth;
revoke all on schema auth from public;
grant usage on schema app to koravent_user, koravent_auth;
grant usage on schema auth to koravent_auth;

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null unique check (email = lower(email)),
  password_hash text not null,
  user_metadata jsonb not null default '{}',
  email_confirmed_at timestamptz,
  confirmation_hash bytea,
  created_at timestamptz not null
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users on delete cascade,
  created_at timestamptz not null,
  revoked_at timestamptz
);

-- Only the SHA-256 of each refresh token is kept. A rotated token keeps its row so that a
-- second use can be recognised.
create table auth.refresh_tokens (
  token_hash bytea primary key,
  session_id uuid not null references auth.sessions on delete cascade,
  issued_at timestamptz not null,
  rotated_at timestamptz
);
create index on auth.refresh_tokens (session_id);

create table auth.throttle_events (
  kind text not null,
  subject text not null,
  at timestamptz not null
);
create index on auth.throttle_events (kind, subject, at);

-- What would be mailed; there is no mail transport.
create table auth.mail_outbox (
  id bigserial primary key,
  kind text not null,
  recipient text not null,
  payload jsonb not null default '{}',
  created_at timestamptz not null
);

create table app.organisations (
  id uuid primary key default gen_random_uuid(),
  name text not null check (char_length(name) between 2 and 120),
  created_by uuid not null references auth.users on delete cascade,
  created_at timestamptz not null
);

create table app.organisation_members (
  organisation_id uuid not null references app.organisations on delete cascade,
  user_id uuid not null references auth.users on delete cascade,
  role text not null check (role in ('owner', 'admin', 'planner', 'operator', 'viewer')),
  created_at timestamptz not null,
  primary key (organisation_id, user_id)
);
create index on app.organisation_members (user_id);
create unique index organisation_members_one_owner
  on app.organisation_members (organisation_id) where role = 'owner';

create table app.organisation_invitations (
  id uuid primary key default gen_random_uuid(),
  organisation_id uuid not null references app.organisations on delete cascade,
  email text not null,
  role text not null check (role in ('admin', 'planner', 'operator', 'viewer')),
  invited_by uuid not null references auth.users on delete cascade,
  created_at timestamptz not null,
  expires_at timestamptz not null,
  accepted_at timestamptz,
  revoked_at timestamptz
);
create unique index organisation_invitations_one_open
  on app.organisation_invitations (organisation_id, email)
  where accepted_at is null and revoked_at is null;

create table app.programmes (
  organisation_id uuid not null references app.organisations on delete cascade,
  client_id text not null check (char_length(client_id) between 1 and 200),
  created_by uuid not null references auth.users,
  name text not null,
  event_date date,
  start_time time,
  status text not null,
  items jsonb not null default '[]' check (jsonb_typeof(items) = 'array'),
  auto_start boolean not null default false,
  auto_stop boolean not null default false,
  client_created_at bigint not null,
  client_updated_at bigint not null,
  deleted_at timestamptz,
  primary key (organisation_id, client_id)
);
create index on app.programmes (organisation_id, client_created_at);
