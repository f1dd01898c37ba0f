-- An account as the answers show it: id, e-mail and sign-up details. Sign-up details are flat
-- texts; anything else that was stored before they were checked is left out of every answer, so an
-- account can always be read back.
create or replace function auth.user_json(account auth.users) returns json
language sql stable
set search_path = pg_catalog, auth
as $$
  select json_build_object(
    'id', account.id, 'email', account.email,
    'user_metadata', (select coalesce(jsonb_object_agg(f.key, f.value), '{}'::jsonb)
                      from jsonb_each(account.user_metadata) f
                      where jsonb_typeof(f.value) = 'string'))
$$;
