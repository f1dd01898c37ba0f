-- A REST request's session must still be live: a revoked session's access tokens stop working at
-- once, not when they expire. It takes the session and account from the claims text itself, so the
-- service runs it in the same statement that sets the claims (no order between the two).
create or replace function app.assert_live_session(session uuid, account uuid) returns void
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
