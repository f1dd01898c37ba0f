# Compiles the join page into the room library: join_page.html becomes a list of byte literals
# that join_page.cpp includes. It is written when CMake configures, and CMake configures again
# whenever the page changes, so the served page is always the file's current text.
#   koravent_embed_join_page(<folder>) writes <folder>/room/join_page_html.inc
function(koravent_embed_join_page out_dir)
  set(page ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/join_page.html)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  # Rewritten only when the bytes changed, so an unchanged page recompiles nothing.
  file(CONFIGURE OUTPUT ${out_dir}/room/join_page_html.inc CONTENT "${bytes}\n" @ONLY)
endfunction()
