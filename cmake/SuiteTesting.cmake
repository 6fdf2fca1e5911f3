# Every test runs through suite-test-env (tests/support/TestEnvRunner.cpp): a home, XDG folders, a
# temporary folder and a session bus of its own, nothing of the person's session, a watchdog that ends it
# with a message before CTest's time-out would end it without one, and nothing it started left running.
# A test's home and XDG folders are build/test-home/<test> (kept when it failed).
set(SUITE_TEST_ENV ${CMAKE_BINARY_DIR}/tests/suite-test-env)
set(SUITE_TEST_HOMES ${CMAKE_BINARY_DIR}/test-home)

# suite_add_script_test(NAME <name> LABEL <label> TIMEOUT <s> COMMAND <command> <args>...)
# A test that is a program or script of its own, run as every test is.
function(suite_add_script_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${T_NAME}
    COMMAND ${SUITE_TEST_ENV} --homes ${SUITE_TEST_HOMES} --timeout ${T_TIMEOUT} --name ${T_NAME} -- ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()

# suite_add_test(NAME <target> LABEL <unit|gui|web|media|e2e> SOURCES ... LIBS ... [QT] [SERIAL <gtest filter>...])
# Builds a GoogleTest executable and registers each of its tests with CTest under the label.
# With QT the test's main() creates a QApplication first (GUI, web and media tests);
# every test runs headless on the offscreen platform. Either main starts the test's watchdog
# (tests/support/TestWatchdog.h).
function(suite_add_test)
  cmake_parse_arguments(T "QT" "NAME;LABEL;TIMEOUT;LOCK" "SOURCES;LIBS;ENV;SERIAL" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE suite_test_qt_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE suite_test_main)
  endif()
  # The watchdog's stack of a stuck test names the test's own functions.
  set_target_properties(${T_NAME} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${T_NAME} suite-test-env)
  # Where the test finds the build's programs, sources and shipped databases, and where it leaves what a
  # person looks at afterwards (screen grabs: the build tree's own, never a shared temporary folder) (an
  # environment variable of the same name overrides each); the Qt main sets the platform and web-engine
  # variables.
  target_compile_definitions(${T_NAME} PRIVATE
    SUITE_BIN_DIR_DEFAULT="${SUITE_BIN_DIR}"
    SUITE_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}"
    SUITE_DATABASE_DIR_DEFAULT="${CMAKE_BINARY_DIR}/shipped/database"
    SUITE_TEST_OUTPUT_DIR_DEFAULT="${CMAKE_BINARY_DIR}/test-output")
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(TARGET suite_databases)
    add_dependencies(${T_NAME} suite_databases)
  endif()
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "QTWEBENGINE_DISABLE_SANDBOX=1"
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"
    "SUITE_BIN_DIR=${SUITE_BIN_DIR}"
    "SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "SUITE_DATABASE_DIR=${CMAKE_BINARY_DIR}/shipped/database"
    "SUITE_COMPONENT_REGISTRY=${SUITE_BIN_DIR}/components.reg"
    ${T_ENV})
  # gtest_discover_tests splits a list-valued ENVIRONMENT property into separate properties, so
  # only its first entry would arrive; the tests run (and are listed) through env(1) instead, inside
  # suite-test-env.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "${SUITE_TEST_ENV};--homes;${SUITE_TEST_HOMES};--timeout;${T_TIMEOUT};--;/usr/bin/env;${env}")
  # SERIAL: the tests (gtest filter patterns) that run with no other test beside them, because what they
  # check depends on time as a display computer has it (a few-second item on a screen), not on how many
  # other tests load the machine.
  # LOCK: a thing of the machine the tests take whole (an address and port range that servers as packaged
  # fix): no two tests of one LOCK run at once.
  set(lock "")
  if(T_LOCK)
    set(lock RESOURCE_LOCK ${T_LOCK})
  endif()
  set(filter "")
  if(T_SERIAL)
    list(JOIN T_SERIAL ":" serial)
    set(filter "-${serial}")
    gtest_discover_tests(${T_NAME}
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${serial}"
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} RUN_SERIAL TRUE ${lock})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "${filter}"
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ${lock})
endfunction()
