-- The password check a sign-up link asks for. Tries count per link and client (and, as every
-- guess, per client across e-mails), never against the e-mail's sign-in, so guesses elsewhere
-- cannot keep the mailbox's owner from confirming. The passwords it may match are the
-- account's and those of the address's pending sign-ups, newest first: {slots, user_id,
-- candidates: [{pending, hash}]} (pending: null for the account's own password).
create or replace function auth.admit_link_password_check(link_hash bytea, client text,
                                                          most integer) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  message constant text := 'Too many sign-in attempts. Try again in a few minutes.';
  account auth.users;
  email_scope text;
  slots bigint[];
begin
  perform auth.tidy();
  select u.* into account from auth.email_links l join auth.users u on u.id = l.user_id
  where l.token_hash = link_hash and l.purpose = 'signup' and l.used_at is null
    and l.expires_at > app.request_now() and u.email_confirmed_at is null;
  if account.id is null then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
  email_scope := auth.throttle_subject('email:' || account.email);
  slots := array[
    auth.take_throttle_slot('sign_in_client', 'client:' || client, interval '5 minutes', most,
                            message, email_scope),
    auth.take_throttle_slot('link_try', 'link:' || encode(link_hash, 'hex') || ' client:' || client,
                            interval '5 minutes', most, message, email_scope)];
  return json_build_object(
    'slots', slots, 'user_id', account.id,
    'candidates', (select json_agg(json_build_object('pending', c.pending, 'hash', c.hash)
                                   order by c.rank, c.created_at desc)
                   from (select null::uuid as pending, account.password_hash as hash, 0 as rank,
                                account.created_at as created_at
                         union all
                         select p.id, p.password_hash, 1, p.created_at
                         from auth.pending_sign_ups p
                         where p.user_id = account.id and p.expires_at > app.request_now()) c));
end
$$;
grant execute on function auth.admit_link_password_check(bytea, text, integer) to koravent_auth;
