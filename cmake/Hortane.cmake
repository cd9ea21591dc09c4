# Small helpers shared by the CMake files of the tree.

# hortane_library(<name> <layer deps...> SOURCES <files...>)
function(hortane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# hortane_model_code(<target>)
# The scene objects' libraries take the precompiled header of the scene
# core (the standard library and the Qt Core classes every object file
# includes): with it their files compile in half the time. They share its
# flags, which a reused header needs.
function(hortane_model_code target)
  target_precompile_headers(${target} REUSE_FROM hortane_model)
endfunction()

# hortane_test_code(<target>)
# Compile options of test code (the test binaries and the fuzz targets'
# replays). Test code is built without optimisation: it is mostly assertions
# and fixtures, and at -O0 it compiles in half the time and steps well in a
# debugger, while the libraries under test keep the build's optimisation.
# With clang, the standard library, GoogleTest and Qt come from one
# precompiled header per binary (tests/support/testpch.h), where most of a
# test file's compile time went. gcc's precompiled headers of the same are
# six times the size (200 MB a binary) and slow to load: with gcc each test
# file parses its headers.
function(hortane_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/testpch.h)
  endif()
endfunction()

# hortane_test(<name> SOURCES <files...> LINKS <libs...> [WINDOW] [OWNMAIN]
#              [SHARDS <n>])
# A test binary with GoogleTest. Tests run with the offscreen Qt platform;
# WINDOW tests run on a virtual display of their own (tests/support/
# owndisplay.sh). The binary is registered as SHARDS tests (2 unless given),
# each running its share of the cases through GoogleTest's sharding (a
# process per case spent most of the test time starting processes). Run one
# case with the binary's --gtest_filter.
function(hortane_test name)
  cmake_parse_arguments(ARG "WINDOW;OWNMAIN" "SHARDS" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock hortane_testsupport)
  if(NOT ARG_OWNMAIN)
    target_link_libraries(${name} PRIVATE hortane_testmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  hortane_test_code(${name})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  string(REGEX REPLACE "_tests$" "" label ${name})
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(test ${label}.${shard})
    if(ARG_WINDOW)
      add_test(NAME ${test}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/support/owndisplay.sh $<TARGET_FILE:${name}>)
      set(environment "")
    else()
      add_test(NAME ${test} COMMAND ${name})
      set(environment "QT_QPA_PLATFORM=offscreen")
    endif()
    list(APPEND environment "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${shard}"
         "HORTANE_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}" LABELS ${label})
  endforeach()
endfunction()

# The model layers build and run without a window: of Qt they link Core
# only. hortane_require_core_only(<target>) checks the target's whole link
# closure once the tree is configured, and fails the configuration when a
# GUI module of Qt (or a library that links one) got into it.
function(hortane_collect_links target out)
  set(seen ${${out}})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    set(links)
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    # Entries may sit inside generator expressions ($<LINK_ONLY:...> and the
    # like): every target name in them counts.
    foreach(entry IN LISTS links)
      string(REGEX MATCHALL "[A-Za-z0-9_]+(::[A-Za-z0-9_]+)?" names "${entry}")
      foreach(name IN LISTS names)
        if(TARGET ${name})
          list(APPEND pending ${name})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(hortane_check_core_only target)
  set(closure)
  hortane_collect_links(${target} closure)
  set(offending)
  foreach(name IN LISTS closure)
    if(name MATCHES "^Qt6?::(Gui|Widgets|OpenGL|OpenGLWidgets|PrintSupport|Svg|SvgWidgets)$"
       OR name STREQUAL "hortane_platform_gui")
      list(APPEND offending ${name})
    endif()
  endforeach()
  if(offending)
    list(JOIN offending ", " offending_text)
    message(FATAL_ERROR
      "${target} belongs to a layer that links Qt Core only, but links ${offending_text}")
  endif()
endfunction()

function(hortane_require_core_only target)
  # Deferred to the end of the configuration, so that links added later
  # anywhere in the tree are seen too. A deferred call reads its arguments
  # when it runs: the target's name is written into it now.
  set(call "hortane_check_core_only [[${target}]]")
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL ${call})")
endfunction()
