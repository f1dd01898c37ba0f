-- Sign-out ends the session on the service, the REST session check rides on the statement that
-- sets the claims, and a new account always gets a workspace whatever name it asked for.

-- Ends the session behind an access token. Ending it again keeps the first moment. False when
-- the account has no such session.
create function auth.end_session(session uuid, account uuid) returns boolean
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  update auth.sessions s set revoked_at = coalesce(s.revoked_at, app.request_now())
  where s.id = session and s.user_id = account;
  return found;
end
$$;

-- Ends the session of a refresh token, for a sign-out whose access token has expired. Any
-- token of the session's family counts: a window may have rotated it meanwhile. False for an
-- unknown token.
create function auth.end_session_of_refresh_token(refresh_hash bytea) returns boolean
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  session uuid;
begin
  select t.session_id into session from auth.refresh_tokens t where t.token_hash = refresh_hash;
  if session is null then
    return false;
  end if;
  update auth.sessions s set revoked_at = coalesce(s.revoked_at, app.request_now())
  where s.id = session;
  return true;
end
$$;

grant execute on function auth.end_session(uuid, uuid),
  auth.end_session_of_refresh_token(bytea) to koravent_auth;

-- The live-session check takes the session and account from the claims text itself, so the
-- service runs it in the same statement that sets the claims (no order between the two).
drop function app.assert_live_session();
create function app.assert_live_session(session uuid, account uuid) returns void
language plpgsql stable security definer
set search_path = pg_catalog, app, auth
as $$
begin
  if not exists (
    select 1 from auth.sessions s
    where s.id = session and s.user_id = account and s.revoked_at is null) then
    raise exception 'Your session has ended. Sign in again.' using errcode = 'PT403';
  end if;
end
$$;
grant execute on function app.assert_live_session(uuid, uuid) to koravent_user;

-- A name the workspace table cannot hold (under 2 or over 120 characters once trimmed) gives
-- the default name rather than leaving the account without a workspace.
create or replace function app.ensure_my_organisation(requested_name text default null)
returns json
language plpgsql security definer
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.require_caller();
  workspace uuid;
  wanted text := regexp_replace(coalesce(requested_name, ''), '^\s+|\s+$', '', 'g');
begin
  perform pg_advisory_xact_lock(hashtextextended('ensure_my_organisation:' || caller::text, 0));
  if not exists (select 1 from app.organisation_members where user_id = caller) then
    insert into app.organisations (name, created_by, created_at)
    values (case when char_length(wanted) between 2 and 120 then wanted else 'My workspace' end,
            caller, app.request_now())
    returning id into workspace;
    insert into app.organisation_members (organisation_id, user_id, role, created_at)
    values (workspace, caller, 'owner', app.request_now());
  end if;
  return app.my_memberships(caller);
end
$$;
