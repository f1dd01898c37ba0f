-- A new session of `account` with its first refresh token (its SHA-256).
create or replace function auth.new_session(account uuid, refresh_hash bytea) returns uuid
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  session uuid;
begin
  insert into auth.sessions (user_id, created_at) values (account, app.request_now())
  returning id into session;
  insert into auth.refresh_tokens (token_hash, session_id, issued_at)
  values (refresh_hash, session, app.request_now());
  return session;
end
$$;
