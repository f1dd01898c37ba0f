-- A sign-up. A confirmed address is refused, and with `only_new` (test mode) any registered
-- one. A new address makes an unconfirmed account with this sign-up's password and details. A
-- sign-up of an unconfirmed address changes nothing of its account (password, details,
-- workspaces, links): it waits beside it as a pending sign-up until the mailbox's owner confirms
-- one with its password (auth.use_signup_link). A client's newer sign-up replaces its own
-- pending one; an address keeps at most four, and a sign-up past them waits as nothing (its link
-- still proves the mailbox, with a password already there, or leads to "Forgot password?").
-- Every sign-up gets a new link (24 hours), mailed as auth.queue_confirmation_mail allows; a
-- session only with a refresh hash (test mode).
create or replace function auth.sign_up(email text, password_hash text, metadata jsonb,
                                        refresh_hash bytea, link_hash bytea, link_token text,
                                        redirect_to text, client text, only_new boolean)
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
    delete from auth.pending_sign_ups p
    where p.user_id = account.id
      and (p.client = sign_up.client or p.expires_at <= app.request_now());
    if (select count(*) from auth.pending_sign_ups p where p.user_id = account.id) < 4 then
      insert into auth.pending_sign_ups (user_id, client, password_hash, user_metadata, created_at,
                                         expires_at)
      values (account.id, sign_up.client, sign_up.password_hash, metadata, app.request_now(),
              app.request_now() + interval '24 hours');
    end if;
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
