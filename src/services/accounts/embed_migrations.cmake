# Writes the compiled-in migration list from sql/NNNN_name.sql, in file-name order.
# Run as a script: cmake -DSQL_DIR=... -DOUTPUT=... -P embed_migrations.cmake
file(GLOB sql_files ${SQL_DIR}/*.sql)
list(SORT sql_files)
set(entries "")
foreach(path IN LISTS sql_files)
  get_filename_component(file_name ${path} NAME_WE)
  string(REGEX MATCH "^([0-9]+)_(.+)$" matched ${file_name})
  if(NOT matched)
    message(FATAL_ERROR "migration file name must be NNNN_name.sql: ${file_name}")
  endif()
  math(EXPR version "${CMAKE_MATCH_1}")
  file(READ ${path} text)
  if(text MATCHES "\\)koravent_sql\"")
    message(FATAL_ERROR "${file_name} contains the raw-string end marker")
  endif()
  string(APPEND entries "    {${version}, \"${CMAKE_MATCH_2}\", R\"koravent_sql(${text})koravent_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from src/services/accounts/sql by embed_migrations.cmake; do not edit.
#include \"services/accounts/migrations.h\"

namespace koravent::accounts {

const std::vector<Migration>& compiled_migrations() {
  static const std::vector<Migration> migrations{
${entries}  };
  return migrations;
}

}  // namespace koravent::accounts
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
