-- Admits one password check of the account with this e-mail while the client address and the
-- e-mail have each had fewer than `most` failures within five minutes. The check's slots are
-- taken now, as failures, in one step with the count: however many requests arrive together,
-- no more than `most` passwords are checked. A right password gives them back
-- (auth.release_password_check). {slots, user_id, hash, confirmed}; no account: nulls.
create or replace function auth.admit_password_check(email text, address text, most integer)
returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  message constant text := 'Too many sign-in attempts. Try again in a few minutes.';
  slots bigint[];
  account auth.users;
begin
  perform auth.tidy();
  -- Always the address before the e-mail, so two checks never wait for each other in a ring.
  slots := array[
    auth.take_throttle_slot('sign_in_failure', 'address:' || address, interval '5 minutes', most,
                            message),
    auth.take_throttle_slot('sign_in_failure', 'email:' || admit_password_check.email,
                            interval '5 minutes', most, message)];
  select * into account from auth.users u where u.email = admit_password_check.email;
  return json_build_object('slots', slots, 'user_id', account.id, 'hash', account.password_hash,
                           'confirmed', account.email_confirmed_at is not null);
end
$$;
grant execute on function auth.admit_password_check(text, text, integer) to koravent_auth;
