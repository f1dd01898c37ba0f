-- A sign-up. A confirmed address is refused, and with `only_new` (test mode) any registered
-- one. An unconfirmed address takes this sign-up's password and details, its earlier links and
-- sessions end, and what its earlier registrant made goes, unless this sign-up repeats the
-- current password (`kept_hash`: the stored hash the service checked the password against).
-- Every sign-up gets a new link (24 hours), mailed as auth.queue_confirmation_mail allows; a
-- session only with a refresh hash (test mode).
create or replace function auth.sign_up(email text, password_hash text, metadata jsonb,
                                        refresh_hash bytea, link_hash bytea, link_token text,
                                        redirect_to text, kept_hash text, only_new boolean)
returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account auth.users;
begin
  insert into auth.users (email, password_hash, user_metadata, created_at)
  values (sign_up.email, sign_up.password_hash, metadata, app.request_now())
  on conflict do nothing
  returning * into account;
  if account.id is null then
    select * into account from auth.users u where u.email = sign_up.email for update;
    if account.email_confirmed_at is not null or only_new then
      raise exception 'User already registered' using errcode = 'PT422';
    end if;
    if kept_hash is null or account.password_hash is distinct from kept_hash then
      perform auth.discard_unproved_holdings(account.id);
    end if;
    update auth.users u set password_hash = sign_up.password_hash, user_metadata = metadata
    where u.id = account.id
    returning * into account;
    delete from auth.email_links l where l.user_id = account.id and l.purpose = 'signup';
    update auth.sessions s set revoked_at = app.request_now()
    where s.user_id = account.id and s.revoked_at is null;
  end if;
  insert into auth.email_links (token_hash, user_id, purpose, redirect_to, created_at, expires_at)
  values (link_hash, account.id, 'signup', redirect_to, app.request_now(),
          app.request_now() + interval '24 hours');
  perform auth.queue_confirmation_mail(account.email, link_token);
  if refresh_hash is null then
    return json_build_object('user', auth.user_json(account));
  end if;
  return json_build_object('user', auth.user_json(account),
                           'session_id', auth.new_session(account.id, refresh_hash));
end
$$;
grant execute on function auth.sign_up(text, text, jsonb, bytea, bytea, text, text, text, boolean)
  to koravent_auth;
