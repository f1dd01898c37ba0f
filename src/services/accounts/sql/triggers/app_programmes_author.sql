-- A new programme's author is whoever adds it (app.programme_author).
create or replace trigger programmes_author before insert on app.programmes
  for each row execute function app.programme_author();
