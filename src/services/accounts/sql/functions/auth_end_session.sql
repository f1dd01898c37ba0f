-- Ends the session behind an access token. Ending it again keeps the first moment. False when
-- the account has no such session.
create or replace function auth.end_session(session uuid, account uuid) returns boolean
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  update auth.sessions s set revoked_at = coalesce(s.revoked_at, app.request_now())
  where s.id = session and s.user_id = account;
  return found;
end
$$;
grant execute on function auth.end_session(uuid, uuid) to koravent_auth;
