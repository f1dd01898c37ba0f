-- What a link is for and whose address it proves, without using it: the page a mail opens asks
-- before it acts. Null for a link that cannot be used.
create or replace function auth.email_link_view(link_hash bytea) returns json
language sql stable security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('purpose', l.purpose, 'email', u.email)
  from auth.email_links l join auth.users u on u.id = l.user_id
  where l.token_hash = link_hash and l.used_at is null and l.expires_at > app.request_now()
    and (l.purpose = 'recovery' or u.email_confirmed_at is null)
$$;
grant execute on function auth.email_link_view(bytea) to koravent_auth;
