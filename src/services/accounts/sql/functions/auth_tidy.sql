-- Keeps the throttle, link and pending sign-up tables to about a day of traffic: each call drops
-- up to 100 rows of each that are more than a day past (a throttle event, a link used or expired,
-- a pending sign-up expired), more than any one request adds. Rows another call is dropping are left to it, so calls never wait on
-- each other.
create or replace function auth.tidy() returns void
language sql
set search_path = pg_catalog, auth, app
as $$
  delete from auth.throttle_events where id in (
    select e.id from auth.throttle_events e
    where e.at <= app.request_now() - interval '1 day'
    order by e.at limit 100
    for update skip locked);
  delete from auth.email_links where id in (
    select l.id from auth.email_links l
    where l.expires_at <= app.request_now() - interval '1 day'
       or l.used_at <= app.request_now() - interval '1 day'
    limit 100
    for update skip locked);
  delete from auth.pending_sign_ups where id in (
    select p.id from auth.pending_sign_ups p
    where p.expires_at <= app.request_now() - interval '1 day'
    limit 100
    for update skip locked);
$$;
