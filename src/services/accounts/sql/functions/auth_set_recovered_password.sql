-- The new password from a used recovery link, once, within `life` of the link's use; every
-- session of the account ends and every lock on its e-mail is lifted. On an unconfirmed account
-- the link proved the mailbox: the address is proved (auth.prove_address), and the account keeps
-- its workspaces and programmes. The account as answers show it, and `removed`: the places and
-- invitations the proof took back.
create or replace function auth.set_recovered_password(link uuid, account uuid, password_hash text,
                                                       life interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  holder auth.users;
  removed integer := 0;
begin
  update auth.email_links l set password_set_at = app.request_now()
  where l.id = link and l.user_id = account and l.purpose = 'recovery'
    and l.used_at is not null and l.password_set_at is null
    and l.used_at + life > app.request_now();
  if not found then
    raise exception 'This password reset link has expired. Ask for a new one.'
      using errcode = 'PT401';
  end if;
  select * into holder from auth.users u where u.id = account for update;
  if holder.email_confirmed_at is null then
    removed := auth.prove_address(account);
  end if;
  update auth.users u set password_hash = set_recovered_password.password_hash
  where u.id = account;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
  perform auth.lift_sign_in_locks(holder.email);
  return (select (auth.user_json(u)::jsonb || jsonb_build_object('removed', removed))::json
          from auth.users u where u.id = account);
end
$$;
grant execute on function auth.set_recovered_password(uuid, uuid, text, interval) to koravent_auth;
