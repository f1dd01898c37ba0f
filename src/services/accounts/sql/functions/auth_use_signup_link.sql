-- Uses a sign-up link whose follower gave a password of the address: the account's own
-- (`pending` null) or that of one of its pending sign-ups (`pending`), whose password and
-- details the account then takes. `checked_hash` is the stored hash the password matched, which
-- must still be there. The address is proved (auth.prove_address). {redirect_to, removed}.
create or replace function auth.use_signup_link(link_hash bytea, checked_hash text, pending uuid)
returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
  account auth.users;
  chosen auth.pending_sign_ups;
begin
  select * into link from auth.email_links l
  where l.token_hash = link_hash and l.purpose = 'signup'
  for update;
  if found then
    select * into account from auth.users u where u.id = link.user_id for update;
  end if;
  if link.id is null or link.used_at is not null or link.expires_at <= app.request_now()
     or account.email_confirmed_at is not null then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  if pending is null then
    if account.password_hash is distinct from checked_hash then
      raise exception 'Invalid login credentials' using errcode = 'PT401';
    end if;
  else
    select * into chosen from auth.pending_sign_ups p
    where p.id = pending and p.user_id = account.id and p.expires_at > app.request_now();
    if chosen.id is null or chosen.password_hash is distinct from checked_hash then
      raise exception 'Invalid login credentials' using errcode = 'PT401';
    end if;
    update auth.users u
    set password_hash = chosen.password_hash, user_metadata = chosen.user_metadata
    where u.id = account.id;
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  return json_build_object('redirect_to', link.redirect_to,
                           'removed', auth.prove_address(account.id));
end
$$;
grant execute on function auth.use_signup_link(bytea, text, uuid) to koravent_auth;
