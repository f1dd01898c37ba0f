# Compiles through ccache when it is installed; without it the build is the same, only slower.
# The settings let a fresh clone in another folder (a CI run after a developer's own builds on
# the same machine) reuse the objects: paths under the source root are hashed relative to it,
# the build folder's own path is left out, and the compiler is known by its content. The
# sloppiness is what precompiled headers need, whose .gch files are newer than the compile.
find_program(KORAVENT_CCACHE ccache)
if(KORAVENT_CCACHE)
  get_filename_component(koravent_source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(koravent_ccache_launcher
    ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${koravent_source_root}
    CCACHE_NOHASHDIR=1
    CCACHE_COMPILERCHECK=content
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_MAXSIZE=8G
    ${KORAVENT_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${koravent_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${koravent_ccache_launcher})
endif()
