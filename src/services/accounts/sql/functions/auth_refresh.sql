-- Rotates a refresh token. A token is void after 30 days unused. A token used again within the
-- grace after its rotation (two windows refreshing at once, a lost answer) is rotated again; later,
-- the reuse means it leaked, and its whole session is revoked. The refusal comes back as a value,
-- not an exception, so the revocation is kept. With `confirmed_only` an account whose address is
-- not confirmed gets no new tokens (outside test mode no session exists before the proof).
create or replace function auth.refresh(old_hash bytea, new_hash bytea, grace interval,
                                        confirmed_only boolean) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  token auth.refresh_tokens;
  session auth.sessions;
begin
  select * into token from auth.refresh_tokens where token_hash = old_hash for update;
  if not found then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Not Found');
  end if;
  select * into session from auth.sessions where id = token.session_id for update;
  if session.revoked_at is not null then
    return json_build_object('refused', 'Invalid Refresh Token: Session Revoked');
  end if;
  if token.rotated_at is not null and token.rotated_at + grace < app.request_now() then
    update auth.sessions set revoked_at = app.request_now() where id = session.id;
    return json_build_object('refused', 'Invalid Refresh Token: Already Used');
  end if;
  if token.issued_at + interval '30 days' < app.request_now() then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Expired');
  end if;
  if confirmed_only and exists (select 1 from auth.users u
                                where u.id = session.user_id and u.email_confirmed_at is null) then
    return json_build_object('refused', 'Email not confirmed');
  end if;
  update auth.refresh_tokens set rotated_at = coalesce(rotated_at, app.request_now())
  where token_hash = old_hash;
  insert into auth.refresh_tokens (token_hash, session_id, issued_at)
  values (new_hash, session.id, app.request_now());
  return (select json_build_object('user', auth.user_json(u), 'session_id', session.id)
          from auth.users u where u.id = session.user_id);
end
$$;
grant execute on function auth.refresh(bytea, bytea, interval, boolean) to koravent_auth;
