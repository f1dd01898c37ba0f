# The two services outside the desktop program. They never link GTK, WebKit or koravent_core,
# and the desktop's targets never link libpq: src/services/ and tests/services/ are kept out of
# the desktop globs in CMakeLists.txt.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
# Unicode's lower case for e-mail addresses, the mapping the database's ICU collation applies.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)

# src/services/service_common/: what only the two hosted services share: options and --help,
# tokens, secrets, CORS, request logs, JSON and e-mail address rules.
file(GLOB SERVICE_COMMON_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/services/service_common/*.cpp)
add_library(koravent_service_common STATIC ${SERVICE_COMMON_SOURCES})
target_include_directories(koravent_service_common PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(koravent_service_common PRIVATE -Wall -Wextra)
target_compile_definitions(koravent_service_common PUBLIC BOOST_ASIO_NO_DEPRECATED)
# The HTTP server core (accept loop, connection registry, limits, TLS) is koravent_server.
target_link_libraries(koravent_service_common PUBLIC
  koravent_server PkgConfig::SODIUM PkgConfig::ICU_UC Boost::json Boost::url OpenSSL::SSL
  Threads::Threads)
koravent_reuse_precompiled(koravent_service_common koravent_server)

# The account service's SQL, compiled in: the numbered migrations and the one current definition
# of each function, view, policy and trigger; a changed .sql file regenerates the list.
set(ACCOUNTS_DIR ${CMAKE_SOURCE_DIR}/src/services/accounts)
file(GLOB_RECURSE ACCOUNTS_SQL CONFIGURE_DEPENDS ${ACCOUNTS_DIR}/sql/*.sql)
set(ACCOUNTS_SQL_CPP ${GENERATED_DIR}/services/accounts_sql.cpp)
add_custom_command(
  OUTPUT ${ACCOUNTS_SQL_CPP}
  COMMAND ${CMAKE_COMMAND} -DSQL_DIR=${ACCOUNTS_DIR}/sql -DOUTPUT=${ACCOUNTS_SQL_CPP}
          -P ${ACCOUNTS_DIR}/database/embed_sql.cmake
  DEPENDS ${ACCOUNTS_SQL} ${ACCOUNTS_DIR}/database/embed_sql.cmake
  COMMENT "Compiling in the account service's SQL"
  VERBATIM)

# The account service, a folder per concern (main.cpp beside them starts the program).
file(GLOB ACCOUNTS_SOURCES CONFIGURE_DEPENDS
  ${ACCOUNTS_DIR}/service/*.cpp    # the program's flags and settings, the server that starts it
  ${ACCOUNTS_DIR}/admission/*.cpp  # a request's way in: its connection, header check, body budget
  ${ACCOUNTS_DIR}/api/*.cpp        # the contract: public key, CORS, the routes and what they share
  ${ACCOUNTS_DIR}/auth/*.cpp       # sign-up, sign-in, sessions, tokens, passwords, recovery
  ${ACCOUNTS_DIR}/pages/*.cpp      # the pages a mailed link opens, and where they may lead on to
  ${ACCOUNTS_DIR}/rest/*.cpp       # tables and procedures under /rest/v1/
  ${ACCOUNTS_DIR}/mail/*.cpp       # the outbox's sender, mail texts, SMTP and folder transports
  ${ACCOUNTS_DIR}/database/*.cpp)  # libpq, request transactions, migrations and definitions (sql/)
add_library(koravent_accounts_core STATIC ${ACCOUNTS_SOURCES} ${ACCOUNTS_SQL_CPP})
target_compile_options(koravent_accounts_core PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_libraries(koravent_accounts_core PUBLIC koravent_service_common PkgConfig::LIBPQ CURL::libcurl)
koravent_reuse_precompiled(koravent_accounts_core koravent_server)

add_executable(koravent-accounts ${ACCOUNTS_DIR}/main.cpp)
target_link_libraries(koravent-accounts PRIVATE koravent_accounts_core)
install(TARGETS koravent-accounts RUNTIME DESTINATION bin)

if(KORAVENT_TESTS)
  # One throw-away PostgreSQL cluster for the whole test executable: a CTest fixture starts it
  # (migrations applied to a template database) and removes it after the last test; each test
  # process copies the template into a database of its own. The tests of what the two services
  # share run here too.
  file(GLOB ACCOUNTS_TEST_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/services/accounts/*/*.cpp
    ${CMAKE_SOURCE_DIR}/tests/services/service_common/*.cpp)
  add_executable(koravent_accounts_tests ${ACCOUNTS_TEST_SOURCES})
  target_include_directories(koravent_accounts_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests
                                                             ${GENERATED_DIR})
  target_link_libraries(koravent_accounts_tests PRIVATE koravent_accounts_core GTest::gtest
                                                        GTest::gtest_main)
  # Its options tests run the service's program, built beside it.
  add_dependencies(koravent_accounts_tests koravent-accounts)
  koravent_test_code(koravent_accounts_tests)
  # A set of its own, not the desktop tests': GTK's -pthread defines _REENTRANT there, which
  # would void that set here.
  koravent_precompile(koravent_accounts_tests standard json network tests)
  set(ACCOUNTS_CLUSTER_FILE ${CMAKE_BINARY_DIR}/accounts-test-cluster.path)
  set(ACCOUNTS_TEST_CLUSTER ${CMAKE_SOURCE_DIR}/tests/services/accounts/test-cluster)
  add_test(NAME accounts_cluster_start
           COMMAND ${ACCOUNTS_TEST_CLUSTER} start ${ACCOUNTS_CLUSTER_FILE}
                   $<TARGET_FILE:koravent-accounts>)
  add_test(NAME accounts_cluster_stop
           COMMAND ${ACCOUNTS_TEST_CLUSTER} stop ${ACCOUNTS_CLUSTER_FILE})
  set_tests_properties(accounts_cluster_start PROPERTIES FIXTURES_SETUP accounts_cluster)
  set_tests_properties(accounts_cluster_stop PROPERTIES FIXTURES_CLEANUP accounts_cluster)
  gtest_discover_tests(koravent_accounts_tests DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED accounts_cluster
               ENVIRONMENT "KORAVENT_TEST_CLUSTER_FILE=${ACCOUNTS_CLUSTER_FILE}")
endif()

if(KORAVENT_BENCH)
  # Run by scripts/run-benchmarks against a throw-away cluster of its own.
  add_executable(koravent_accounts_bench ${CMAKE_SOURCE_DIR}/bench/accounts/accounts_bench.cpp)
  target_include_directories(koravent_accounts_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(koravent_accounts_bench PRIVATE koravent_accounts_core)
endif()
