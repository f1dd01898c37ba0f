-- A sign-up is confirmed through its mailed link (auth.email_links) since the mail outbox came;
-- the account's own confirmation hash is read and written by nothing any more.
alter table auth.users drop column confirmation_hash;
