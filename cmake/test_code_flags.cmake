# Test code is compiled for a quick build, not for speed: its Beast and GoogleTest templates cost
# twice as much to compile at -O2 with full debug information, and the code under test keeps the
# build's own flags (it comes from the libraries). Benchmarks keep the build's flags.
set(KORAVENT_TEST_CODE_OPTIONS -O1 -g1 CACHE STRING "Compile options added to test code")

function(koravent_test_code target)
  target_compile_options(${target} PRIVATE ${KORAVENT_TEST_CODE_OPTIONS})
endfunction()
