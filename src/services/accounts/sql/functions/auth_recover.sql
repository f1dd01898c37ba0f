-- Recovery answers alike for every e-mail; only a known account gets a link (one hour). Limited per
-- e-mail and per client address, so no client can have every registered address mailed.
create or replace function auth.recover(email text, address text, redirect_to text,
                                        per_email integer, per_address integer, link_hash bytea,
                                        link_token text) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account uuid;
begin
  perform auth.tidy();
  perform auth.take_throttle_slot('recovery', 'address:' || address, interval '1 hour',
    per_address, 'Too many password reset requests from this address. Try again later.');
  perform auth.take_throttle_slot('recovery', 'email:' || recover.email, interval '1 minute',
    per_email, 'For security purposes, you can only request this once every 60 seconds');
  select u.id into account from auth.users u where u.email = recover.email;
  if account is null then
    return;
  end if;
  insert into auth.email_links (token_hash, user_id, purpose, redirect_to, created_at, expires_at)
  values (link_hash, account, 'recovery', redirect_to, app.request_now(),
          app.request_now() + interval '1 hour');
  insert into auth.mail_outbox (kind, recipient, payload, created_at)
  values ('recovery', recover.email,
          jsonb_build_object('token', link_token, 'redirect_to', redirect_to), app.request_now());
end
$$;
grant execute on function auth.recover(text, text, text, integer, integer, bytea, text)
  to koravent_auth;
