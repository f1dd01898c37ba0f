-- The password check a sign-up link asks for, admitted and counted like a sign-in's.
create or replace function auth.admit_link_password_check(link_hash bytea, address text,
                                                          most integer) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  holder text;
begin
  select u.email into holder from auth.email_links l join auth.users u on u.id = l.user_id
  where l.token_hash = link_hash and l.purpose = 'signup' and l.used_at is null
    and l.expires_at > app.request_now() and u.email_confirmed_at is null;
  if holder is null then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  return auth.admit_password_check(holder, address, most);
end
$$;
grant execute on function auth.admit_link_password_check(bytea, text, integer) to koravent_auth;
