-- Ends the session of a refresh token, for a sign-out whose access token has expired. Any
-- token of the session's family counts: a window may have rotated it meanwhile. False for an
-- unknown token.
create or replace function auth.end_session_of_refresh_token(refresh_hash bytea) returns boolean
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
grant execute on function auth.end_session_of_refresh_token(bytea) to koravent_auth;
