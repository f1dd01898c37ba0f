-- The new password from a used recovery link, once, within `life` of the link's use; every
-- session of the account ends. On an unconfirmed account the mailbox's owner takes it over:
-- what the unproved registrant made goes, the address is confirmed, and its sign-up links and
-- waiting confirmation mails end.
create or replace function auth.set_recovered_password(link uuid, account uuid, password_hash text,
                                                       life interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  holder auth.users;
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
    perform auth.discard_unproved_holdings(account);
    delete from auth.email_links l where l.user_id = account and l.purpose = 'signup';
    update auth.mail_outbox m set status = 'void', payload = m.payload - 'token'
    where m.kind = 'signup_confirmation' and m.recipient = holder.email and m.status = 'pending';
  end if;
  update auth.users u
  set password_hash = set_recovered_password.password_hash,
      email_confirmed_at = coalesce(u.email_confirmed_at, app.request_now())
  where u.id = account;
  update auth.sessions s set revoked_at = app.request_now()
  where s.user_id = account and s.revoked_at is null;
  return (select auth.user_json(u) from auth.users u where u.id = account);
end
$$;
grant execute on function auth.set_recovered_password(uuid, uuid, text, interval) to koravent_auth;
