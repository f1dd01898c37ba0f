-- A session for an account whose password was just checked: {user, session_id}.
create or replace function auth.open_session(account uuid, refresh_hash bytea) returns json
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('user', auth.user_json(u),
                           'session_id', auth.new_session(u.id, refresh_hash))
  from auth.users u where u.id = account
$$;
grant execute on function auth.open_session(uuid, bytea) to koravent_auth;
