-- Uses a recovery link once. It proves the mailbox but sets no password yet, so it confirms
-- nothing: auth.set_recovered_password does once the new password is in. {link_id, redirect_to,
-- user}.
create or replace function auth.use_recovery_link(link_hash bytea) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  link auth.email_links;
begin
  select * into link from auth.email_links l
  where l.token_hash = link_hash and l.purpose = 'recovery'
  for update;
  if not found or link.used_at is not null or link.expires_at <= app.request_now() then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  update auth.email_links set used_at = app.request_now() where id = link.id;
  return (select json_build_object('link_id', link.id, 'redirect_to', link.redirect_to,
                                   'user', auth.user_json(u))
          from auth.users u where u.id = link.user_id);
end
$$;
grant execute on function auth.use_recovery_link(bytea) to koravent_auth;
