-- Sign-up, sign-in, sessions, refresh tokens, throttles and recovery. The service hashes
-- passwords and tokens; these procedures keep the records. Callable only by koravent_auth.

create function auth.user_json(account auth.users) returns json
language sql stable
set search_path = pg_catalog, auth
as $$
  select json_build_object('id', account.id, 'email', account.email,
                           'user_metadata', account.user_metadata)
$$;

-- Refuses when `kind` events for `subject` within `span` reached `most`.
create function auth.check_throttle(kind text, subject text, span interval, most integer,
                                    message text) returns void
language plpgsql
set search_path = pg_catalog, auth, app
as $$
begin
  delete from auth.throttle_events e
  where e.kind = check_throttle.kind and e.subject = check_throttle.subject
    and e.at <= app.request_now() - interval '1 day';
  if (select count(*) from auth.throttle_events e
      where e.kind = check_throttle.kind and e.subject = check_throttle.subject
        and e.at > app.request_now() - span) >= most then
    raise exception '%', message using errcode = 'PT429';
  end if;
end
$$;

create function auth.record_throttle(kind text, subject text) returns void
language sql
set search_path = pg_catalog, auth, app
as $$
  insert into auth.throttle_events (kind, subject, at) values (kind, subject, app.request_now())
$$;

create function auth.new_session(account uuid, refresh_hash bytea) returns uuid
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  session uuid;
begin
  insert into auth.sessions (user_id, created_at) values (account, app.request_now())
  returning id into session;
  insert into auth.refresh_tokens (token_hash, session_id, issued_at)
  values (refresh_hash, session, app.request_now());
  return session;
end
$$;

-- Counts the sign-up attempt of an address; refuses beyond the hourly limit.
create function auth.admit_sign_up(address text, most integer) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  perform auth.check_throttle('sign_up', address, interval '1 hour', most,
                              'Too many sign-ups from this address. Try again later.');
  perform auth.record_throttle('sign_up', address);
end
$$;

-- A new account. With a confirmation hash the account waits for its e-mail to be confirmed
-- and gets no session; else it is confirmed at once and signed in.
create function auth.sign_up(email text, password_hash text, metadata jsonb,
                             refresh_hash bytea, confirmation_hash bytea,
                             confirmation_token text) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  account auth.users;
begin
  insert into auth.users (email, password_hash, user_metadata, email_confirmed_at,
                          confirmation_hash, created_at)
  values (sign_up.email, sign_up.password_hash, metadata,
          case when sign_up.confirmation_hash is null then app.request_now() end,
          confirmation_hash, app.request_now())
  on conflict do nothing
  returning * into account;
  if account.id is null then
    raise exception 'User already registered' using errcode = 'PT422';
  end if;
  if sign_up.confirmation_hash is not null then
    insert into auth.mail_outbox (kind, recipient, payload, created_at)
    values ('signup_confirmation', account.email,
            jsonb_build_object('token', confirmation_token), app.request_now());
    return json_build_object('user', auth.user_json(account));
  end if;
  return json_build_object('user', auth.user_json(account),
                           'session_id', auth.new_session(account.id, refresh_hash));
end
$$;

create function auth.confirm_email(confirmation_hash bytea) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  update auth.users u set email_confirmed_at = app.request_now(), confirmation_hash = null
  where u.confirmation_hash = confirm_email.confirmation_hash and u.email_confirmed_at is null;
  if not found then
    raise exception 'Email link is invalid or has expired' using errcode = 'PT400';
  end if;
end
$$;

-- Checked before any password is hashed: failures per address and per e-mail.
create function auth.sign_in_candidate(email text, address text, most integer)
returns table (user_id uuid, password_hash text, confirmed boolean)
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  message constant text := 'Too many sign-in attempts. Try again in a few minutes.';
begin
  perform auth.check_throttle('sign_in_failure', 'address:' || address, interval '5 minutes',
                              most, message);
  perform auth.check_throttle('sign_in_failure', 'email:' || sign_in_candidate.email,
                              interval '5 minutes', most, message);
  return query select u.id, u.password_hash, u.email_confirmed_at is not null
               from auth.users u where u.email = sign_in_candidate.email;
end
$$;

create function auth.record_sign_in_failure(email text, address text) returns void
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  select auth.record_throttle('sign_in_failure', 'address:' || address);
  select auth.record_throttle('sign_in_failure', 'email:' || email);
$$;

create function auth.open_session(account uuid, refresh_hash bytea) returns json
language sql security definer
set search_path = pg_catalog, auth, app
as $$
  select json_build_object('user', auth.user_json(u),
                           'session_id', auth.new_session(u.id, refresh_hash))
  from auth.users u where u.id = account
$$;

-- Rotates a refresh token. A token is void after 30 days unused. A token used again within the
-- grace after its rotation (two windows refreshing at once, a lost answer) is rotated again;
-- later, the reuse means it leaked, and its whole session is revoked. The refusal comes back as
-- a value, not an exception, so the revocation is kept.
create function auth.refresh(old_hash bytea, new_hash bytea, grace interval) returns json
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
declare
  token auth.refresh_tokens;
  session auth.sessions;
begin
  select * into token from auth.refresh_tokens where token_hash = old_hash for update;
  if not found then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Not Found');
  end if;
  select * into session from auth.sessions where id = token.session_id for update;
  if session.revoked_at is not null then
    return json_build_object('refused', 'Invalid Refresh Token: Session Revoked');
  end if;
  if token.rotated_at is not null and token.rotated_at + grace < app.request_now() then
    update auth.sessions set revoked_at = app.request_now() where id = session.id;
    return json_build_object('refused', 'Invalid Refresh Token: Already Used');
  end if;
  if token.issued_at + interval '30 days' < app.request_now() then
    return json_build_object('refused', 'Invalid Refresh Token: Refresh Token Expired');
  end if;
  update auth.refresh_tokens set rotated_at = coalesce(rotated_at, app.request_now())
  where token_hash = old_hash;
  insert into auth.refresh_tokens (token_hash, session_id, issued_at)
  values (new_hash, session.id, app.request_now());
  return (select json_build_object('user', auth.user_json(u), 'session_id', session.id)
          from auth.users u where u.id = session.user_id);
end
$$;

-- The account behind a live session; a revoked session is refused.
create function auth.live_session_user(session uuid, account uuid) returns json
language plpgsql stable security definer
set search_path = pg_catalog, auth, app
as $$
declare
  result json;
begin
  select auth.user_json(u) into result
  from auth.sessions s join auth.users u on u.id = s.user_id
  where s.id = session and s.user_id = account;
  if result is null then
    raise exception 'Session not found' using errcode = 'PT401';
  end if;
  if exists (select 1 from auth.sessions s where s.id = session and s.revoked_at is not null) then
    raise exception 'Session revoked' using errcode = 'PT403';
  end if;
  return result;
end
$$;

-- Recovery answers alike for every e-mail; only a known account gets an outbox row.
create function auth.recover(email text, redirect_to text, most integer) returns void
language plpgsql security definer
set search_path = pg_catalog, auth, app
as $$
begin
  perform auth.check_throttle('recovery', 'email:' || recover.email, interval '1 minute', most,
    'For security purposes, you can only request this once every 60 seconds');
  perform auth.record_throttle('recovery', 'email:' || recover.email);
  insert into auth.mail_outbox (kind, recipient, payload, created_at)
  select 'recovery', u.email, jsonb_build_object('redirect_to', redirect_to), app.request_now()
  from auth.users u where u.email = recover.email;
end
$$;

grant execute on function
  app.request_now(),
  auth.admit_sign_up(text, integer),
  auth.sign_up(text, text, jsonb, bytea, bytea, text),
  auth.confirm_email(bytea),
  auth.sign_in_candidate(text, text, integer),
  auth.record_sign_in_failure(text, text),
  auth.open_session(uuid, bytea),
  auth.refresh(bytea, bytea, interval),
  auth.live_session_user(uuid, uuid),
  auth.recover(text, text, integer)
to koravent_auth;
