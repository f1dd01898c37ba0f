-- Uses a sign-up link whose follower gave the account's password (`checked_hash`: the stored
-- hash it matched, which must still be the account's). The address is confirmed, every earlier
-- session ends, and confirmation mails still waiting are dropped. {redirect_to}.
create or replace function auth.use_signup_link(link_hash bytea, checked_hash text) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
  account auth.users;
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
  if account.password_hash is distinct from checked_hash then
    raise exception 'Invalid login credentials' using errcode = 'PT401';
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  update auth.users set email_confirmed_at = app.request_now() where id = account.id;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account.id and s.revoked_at is null;
  update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
  where m.kind = 'signup_confirmation' and m.recipient = account.email and m.status = 'pending';
  return json_build_object('redirect_to', link.redirect_to);
end
$$;
grant execute on function auth.use_signup_link(bytea, text) to koravent_auth;
