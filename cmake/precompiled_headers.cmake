# Precompiled headers: the library headers that nearly every translation unit parses again
# (the standard library, Boost.Asio/Beast, JSON, URL; GTK and WebKit for the desktop code) are
# parsed once per header set and loaded from there. Targets whose flags match reuse one set
# (REUSE_FROM), so each set is compiled once per build. The services never see the desktop set.
#   koravent_precompile(<target> <set>...)          compiles the named sets for <target>
#   koravent_reuse_precompiled(<target> <from>)     reuses <from>'s compiled set
option(KORAVENT_PCH "Precompile the heavy library headers" ON)

set(KORAVENT_PCH_standard
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <functional> <map> <memory>
  <mutex> <optional> <string> <string_view> <utility> <variant> <vector>)
set(KORAVENT_PCH_json
  <boost/json/object.hpp> <boost/json/parse.hpp> <boost/json/serialize.hpp>
  <boost/json/value.hpp>)
set(KORAVENT_PCH_network
  <boost/asio/any_io_executor.hpp> <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp>
  <boost/asio/post.hpp> <boost/asio/steady_timer.hpp> <boost/asio/strand.hpp>
  <boost/beast/core/flat_buffer.hpp> <boost/beast/core/tcp_stream.hpp>
  <boost/beast/http/read.hpp> <boost/beast/http/string_body.hpp> <boost/beast/http/write.hpp>
  <boost/url/parse.hpp>)
set(KORAVENT_PCH_desktop <gtk/gtk.h> <webkit2/webkit2.h>)
set(KORAVENT_PCH_tests <gtest/gtest.h>)

function(koravent_precompile target)
  if(NOT KORAVENT_PCH)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${KORAVENT_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(koravent_reuse_precompiled target from)
  if(KORAVENT_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
