# Small helpers shared by the CMake files of the tree.

# hortane_library(<name> <layer deps...> SOURCES <files...>)
function(hortane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# hortane_test(<name> SOURCES <files...> LINKS <libs...> [WINDOW] [OWNMAIN])
# A test binary with GoogleTest. Tests run with the offscreen Qt platform;
# WINDOW tests need a real display and run under xvfb-run from the test script.
function(hortane_test name)
  cmake_parse_arguments(ARG "WINDOW;OWNMAIN" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock hortane_testsupport)
  if(NOT ARG_OWNMAIN)
    target_link_libraries(${name} PRIVATE hortane_testmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One value per property: a list value would be split into further
  # property names on its way through test discovery.
  set(properties ENVIRONMENT_MODIFICATION "HORTANE_TEST_DATA=set:${PROJECT_SOURCE_DIR}/tests/data")
  if(NOT ARG_WINDOW)
    list(APPEND properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    # The tests that show windows share one display: one at a time, so no
    # test's window lies over another's screen shot.
    list(APPEND properties RESOURCE_LOCK "display")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()
