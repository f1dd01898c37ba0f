-- Throttle subjects (an address, an e-mail) are kept as their SHA-256 in hex: every subject then
-- fits the index whatever its length, so recording a failure cannot fail on it, and the table
-- holds no e-mail addresses. Callers keep passing plain subjects.
create function auth.throttle_subject(subject text) returns text
language sql immutable
set search_path = pg_catalog
as $$
  select encode(sha256(convert_to(subject, 'UTF8')), 'hex')
$$;

update auth.throttle_events set subject = auth.throttle_subject(subject);

-- Refuses when `kind` events for `subject` within `span` reached `most`.
create or replace function auth.check_throttle(kind text, subject text, span interval,
                                               most integer, message text) returns void
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  hashed constant text := auth.throttle_subject(check_throttle.subject);
begin
  delete from auth.throttle_events e
  where e.kind = check_throttle.kind and e.subject = hashed
    and e.at <= app.request_now() - interval '1 day';
  if (select count(*) from auth.throttle_events e
      where e.kind = check_throttle.kind and e.subject = hashed
        and e.at > app.request_now() - span) >= most then
    raise exception '%', message using errcode = 'PT429';
  end if;
end
$$;

create or replace function auth.record_throttle(kind text, subject text) returns void
language sql
set search_path = pg_catalog, auth, app
as $$
  insert into auth.throttle_events (kind, subject, at)
  values (kind, auth.throttle_subject(subject), app.request_now())
$$;
