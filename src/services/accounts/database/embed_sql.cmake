# Writes the compiled-in SQL of the account service from sql/: the numbered migrations
# (sql/migrations/NNNN_name.sql, in number order) and the definitions applied after them
# (sql/functions, sql/views, sql/policies, sql/triggers, in that order, each folder in file-name
# order). Refuses a migration that defines a function, view, policy or trigger, and a function
# file that does not hold exactly the one function its name says (schema_name.sql), so every
# function has one current definition in one place.
# Run as a script: cmake -DSQL_DIR=... -DOUTPUT=... -P embed_sql.cmake

function(raw_string_entry path out)
  file(READ ${path} text)
  if(text MATCHES "\\)koravent_sql\"")
    message(FATAL_ERROR "${path} contains the raw-string end marker")
  endif()
  set(${out} "R\"koravent_sql(${text})koravent_sql\"" PARENT_SCOPE)
endfunction()

set(migrations "")
file(GLOB migration_files ${SQL_DIR}/migrations/*.sql)
list(SORT migration_files)
foreach(path IN LISTS migration_files)
  get_filename_component(file_name ${path} NAME_WE)
  string(REGEX MATCH "^([0-9]+)_(.+)$" matched ${file_name})
  if(NOT matched)
    message(FATAL_ERROR "migration file name must be NNNN_name.sql: ${file_name}")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  set(name ${CMAKE_MATCH_2})
  file(READ ${path} text)
  string(TOLOWER "${text}" lowered)
  if(lowered MATCHES "create[ \t\r\n]+(or[ \t\r\n]+replace[ \t\r\n]+)?(function|procedure|view|policy|trigger)")
    message(FATAL_ERROR "${file_name}.sql defines a ${CMAKE_MATCH_2}: functions, views, policies "
                        "and triggers have their one definition in sql/functions, sql/views, "
                        "sql/policies or sql/triggers")
  endif()
  raw_string_entry(${path} sql)
  string(APPEND migrations "    {${version}, \"${name}\", ${sql}},\n")
endforeach()

set(definitions "")
foreach(folder functions views policies triggers)
  file(GLOB definition_files ${SQL_DIR}/${folder}/*.sql)
  list(SORT definition_files)
  foreach(path IN LISTS definition_files)
    get_filename_component(file_name ${path} NAME_WE)
    if(folder STREQUAL "functions")
      file(READ ${path} text)
      string(TOLOWER "${text}" lowered)
      string(REGEX MATCHALL "create[ \t\r\n]+(or[ \t\r\n]+replace[ \t\r\n]+)?(function|procedure)[ \t\r\n]+[a-z_0-9]+\\.[a-z_0-9]+"
             defined "${lowered}")
      list(LENGTH defined count)
      string(REGEX REPLACE ".*[ \t\r\n]([a-z_0-9]+)\\.([a-z_0-9]+)$" "\\1_\\2" defined_name "${defined}")
      if(NOT count EQUAL 1 OR NOT defined MATCHES "^create or replace function" OR
         NOT defined_name STREQUAL file_name)
        message(FATAL_ERROR "functions/${file_name}.sql must define exactly one function, "
                            "named by the file (schema_name.sql), with create or replace")
      endif()
    endif()
    raw_string_entry(${path} sql)
    string(APPEND definitions "    {\"${folder}/${file_name}.sql\", ${sql}},\n")
  endforeach()
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated from src/services/accounts/sql by embed_sql.cmake; do not edit.
#include \"services/accounts/database/migrations.h\"

namespace koravent::accounts {

const std::vector<Migration>& compiled_migrations() {
  static const std::vector<Migration> migrations{
${migrations}  };
  return migrations;
}

const std::vector<Definition>& compiled_definitions() {
  static const std::vector<Definition> definitions{
${definitions}  };
  return definitions;
}

}  // namespace koravent::accounts
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
