# The cloud relay: rooms on the room library the LAN room shares, tokens checked with the
# services' shared verifier. No GTK, no WebKit, no koravent_core.
set(RELAY_DIR ${CMAKE_SOURCE_DIR}/src/services/relay)
file(GLOB RELAY_SOURCES CONFIGURE_DEPENDS ${RELAY_DIR}/*.cpp)
list(REMOVE_ITEM RELAY_SOURCES ${RELAY_DIR}/main.cpp)
add_library(koravent_relay_core STATIC ${RELAY_SOURCES})
target_compile_options(koravent_relay_core PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
find_package(OpenSSL REQUIRED)
target_link_libraries(koravent_relay_core PUBLIC koravent_room koravent_service_common OpenSSL::SSL)
koravent_reuse_precompiled(koravent_relay_core koravent_server)

add_executable(koravent-relay ${RELAY_DIR}/main.cpp)
target_link_libraries(koravent-relay PRIVATE koravent_relay_core)
install(TARGETS koravent-relay RUNTIME DESTINATION bin)

if(KORAVENT_TESTS)
  file(GLOB RELAY_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/services/relay/*.cpp)
  add_executable(koravent_relay_tests ${RELAY_TEST_SOURCES})
  target_include_directories(koravent_relay_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Its account-service tests run the real service over the accounts' throw-away cluster.
  target_link_libraries(koravent_relay_tests PRIVATE koravent_relay_core koravent_accounts_core
                                                     koravent_test_socket GTest::gtest
                                                     GTest::gtest_main)
  # Its options tests run the relay's program, built beside it.
  add_dependencies(koravent_relay_tests koravent-relay)
  koravent_test_code(koravent_relay_tests)
  koravent_reuse_precompiled(koravent_relay_tests koravent_accounts_tests)
  gtest_discover_tests(koravent_relay_tests DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED accounts_cluster
               ENVIRONMENT "KORAVENT_TEST_CLUSTER_FILE=${ACCOUNTS_CLUSTER_FILE}")
endif()
