-- The caller's account; refused when the request carries no signed-in caller.
create or replace function app.require_caller() returns uuid
language plpgsql stable
set search_path = pg_catalog, app
as $$
declare
  caller uuid := app.current_user_id();
begin
  if caller is null then
    raise exception 'Sign in first.' using errcode = 'PT401';
  end if;
  return caller;
end
$$;
grant execute on function app.require_caller() to koravent_user;
