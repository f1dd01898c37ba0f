-- The account behind a live session; a revoked session is refused.
create or replace function auth.live_session_user(session uuid, account uuid) returns json
language plpgsql stable security definer
set search_path = pg_catalog, auth, app
as $$
declare
  result json;
begin
  select auth.user_json(u) into result
  from auth.sessions s join auth.users u on u.id = s.user_id
  where s.id = session and s.user_id = account;
  if result is null then
    raise exception 'Session not found' using errcode = 'PT401';
  end if;
  if exists (select 1 from auth.sessions s where s.id = session and s.revoked_at is not null) then
    raise exception 'Session revoked' using errcode = 'PT403';
  end if;
  return result;
end
$$;
grant execute on function auth.live_session_user(uuid, uuid) to koravent_auth;
