-- Takes one slot of `kind` for `subject`, or refuses with `message` when `most` were taken within
-- `span`. Callers for one subject wait for each other, so requests arriving together never all
-- pass one count. The slot's id lets a caller give it back; its `scope` (an e-mail's subject
-- hash, for slots about an e-mail) lets a password reset lift every slot about that e-mail.
create or replace function auth.take_throttle_slot(kind text, subject text, span interval,
                                                   most integer, message text,
                                                   scope text default null) returns bigint
language plpgsql
set search_path = pg_catalog, auth, app
as $$
declare
  hashed constant text := auth.throttle_subject(take_throttle_slot.subject);
  slot bigint;
begin
  perform pg_advisory_xact_lock(
    hashtextextended('throttle:' || take_throttle_slot.kind || ':' || hashed, 0));
  if (select count(*) from auth.throttle_events e
      where e.kind = take_throttle_slot.kind and e.subject = hashed
        and e.at > app.request_now() - span) >= most then
    raise exception '%', message using errcode = 'PT429';
  end if;
  insert into auth.throttle_events (kind, subject, scope, at)
  values (take_throttle_slot.kind, hashed, take_throttle_slot.scope, app.request_now())
  returning id into slot;
  return slot;
end
$$;
