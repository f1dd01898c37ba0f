-- What a request knows about itself: the verified token claims and the service's clock, both
-- set per transaction by the service (set_config(..., true)).
create function app.request_now() returns timestamptz
language sql stable
set search_path = pg_catalog
as $$
  select coalesce(nullif(current_setting('request.now', true), '')::timestamptz, now())
$$;

create function app.current_user_id() returns uuid
language sql stable
set search_path = pg_catalog
as $$
  select (nullif(current_setting('request.jwt.claims', true), '')::json ->> 'sub')::uuid
$$;

create function app.current_session_id() returns uuid
language sql stable
set search_path = pg_catalog
as $$
  select (nullif(current_setting('request.jwt.claims', true), '')::json ->> 'session_id')::uuid
$$;

-- The caller's role in a workspace, or null. Security definer so that policies on the
-- membership table can read it without recursing into themselves.
create function app.role_in(target uuid) returns text
language sql stable security definer
set search_path = pg_catalog, app
as $$
  select role from app.organisation_members
  where organisation_id = target and user_id = app.current_user_id()
$$;

create function app.require_caller() returns uuid
language plpgsql stable
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.current_user_id();
begin
  if caller is null then
    raise exception 'Sign in first.' using errcode = 'PT401';
  end if;
  return caller;
end
$$;

-- A REST request's session must still be live: a revoked session's access tokens stop working
-- at once, not when they expire.
create function app.assert_live_session() returns void
language plpgsql stable security definer
set search_path = pg_catalog, app, auth
as $$
begin
  if not exists (
    select 1 from auth.sessions s
    where s.id = app.current_session_id() and s.user_id = app.current_user_id()
      and s.revoked_at is null) then
    raise exception 'Your session has ended. Sign in again.' using errcode = 'PT403';
  end if;
end
$$;

grant execute on function app.request_now(), app.current_user_id(), app.current_session_id(),
  app.role_in(uuid), app.require_caller(), app.assert_live_session() to koravent_user;
