-- Sign-out ends the session on the service (auth.end_session, auth.end_session_of_refresh_token),
-- and the REST session check rides on the statement that sets the claims: it takes the session
-- and account as arguments (app.assert_live_session(uuid, uuid)), so the form without them goes.
drop function if exists app.assert_live_session();
