# Small helpers shared by the CMake files of the tree.

# hortane_library(<name> <layer deps...> SOURCES <files...>)
function(hortane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# hortane_unity(<target> <groups>)
# Compiles the target's .cpp files in <groups> unity sources (CMake's unity
# build): the files of a group are included into one source, so that the
# headers they share are parsed, and the inline code they share is compiled,
# once. This roughly halves a cold build. A file's group follows from a hash
# of its file name and the fixed number of groups, so a new file joins one
# group and leaves the others as they were; the number is part of the
# target's build rule (about eight files a group) and is raised by hand,
# rarely, when the groups have grown large.
# Files of one group share one translation unit, so their file-local names
# (anonymous-namespace types, functions and constants, static functions,
# macros left defined, file-scope using-declarations) must not clash. A
# clash shows as a redefinition or an ambiguity error in a
# unity_<n>_cxx.cxx source; mend it by giving the name in the newer file a
# name of its own (kAddFormatId -> kFenceAddFormatId), or, where that is not
# practical, by taking the file out of the unity build:
#   set_source_files_properties(file.cpp TARGET_DIRECTORY <target>
#                               PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# A clash can also be silent: a file-local function of one file joins the
# overloads that a later file of its group calls by the same name, and may
# win; a file-scope using-directive (using namespace) reaches every later
# file of its group. So a target whose files share helper names or open
# namespaces at file scope stays out of the unity build (the content
# generator does), and a new file-local function takes a name that no other
# file of its target uses. Never mend one by changing what the code does.
# The tests run the same code either way. Configuring with
# -DHORTANE_UNITY=OFF builds every file on its own (to find which file of a
# group is at fault, or to check that a file includes what it uses).
option(HORTANE_UNITY "Compile the larger targets in unity groups" ON)
function(hortane_unity target groups)
  if(NOT HORTANE_UNITY OR groups LESS 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(source IN LISTS sources)
    # The target's own files only: not generated files, nor the support
    # files that several test binaries share.
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "(^|/)support/|_autogen/|/main_[a-z]+\\.cpp$")
      continue()
    endif()
    get_filename_component(name ${source} NAME)
    string(MD5 hash ${name})
    string(SUBSTRING ${hash} 0 7 hex)
    math(EXPR group "0x${hex} % ${groups}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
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
# With clang, the standard library, GoogleTest and Qt come from a
# precompiled header (tests/support/testpch.h), where most of a test file's
# compile time went. The header is compiled once for each set of Qt modules
# it can see (Core, Gui, Widgets) and shared by every test binary of that
# set. gcc's precompiled headers of the same are six times the size (200 MB
# a binary) and slow to load: with gcc each test file parses its headers.
function(hortane_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Deferred to the end of the configuration, when the target's whole link
    # closure (which decides the Qt modules) is known.
    set(call "hortane_test_pch [[${target}]]")
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL ${call})")
  endif()
endfunction()

# The test code's precompiled header for the target: the one of its Qt
# modules, compiled by a small host program of the same compile options.
function(hortane_test_pch target)
  # A binary with a precompiled header of its own adds the common one to it.
  get_target_property(own ${target} PRECOMPILE_HEADERS)
  if(own)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/testpch.h)
    return()
  endif()
  set(closure)
  hortane_collect_links(${target} closure)
  if("Qt6::Widgets" IN_LIST closure)
    set(level Widgets)
  elseif("Qt6::Gui" IN_LIST closure)
    set(level Gui)
  else()
    set(level Core)
  endif()
  set(host hortane_testpch_${level})
  if(NOT TARGET ${host})
    add_executable(${host} ${PROJECT_SOURCE_DIR}/tests/support/testpchhost.cpp)
    # GoogleTest comes through the test support library (it is found for the
    # tests folder only).
    target_link_libraries(${host} PRIVATE hortane_testsupport Qt6::${level})
    target_compile_options(${host} PRIVATE -O0)
    target_precompile_headers(${host} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/testpch.h)
    set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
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
