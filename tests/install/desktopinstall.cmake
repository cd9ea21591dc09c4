# Installs the desktop component of the build into a scratch prefix, as
# `cmake --install` does for a user, and checks what the desktop reads: the
# three menu entries pass desktop-file-validate, each names an installed
# icon of the hicolor theme, .hzp designs open in Hortane Pro and .hzq in
# Hortane Photo (in the MIME database and the desktop's MIME cache made at
# install), and each design type has its icon.
#
# cmake -DBUILD_DIR=<build tree> -DSCRATCH=<empty folder to use> -P desktopinstall.cmake
cmake_minimum_required(VERSION 3.25)

foreach(var BUILD_DIR SCRATCH)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

set(failures 0)
macro(fail text)
  message(SEND_ERROR "${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(
  COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component desktop --prefix "${SCRATCH}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  message(FATAL_ERROR "desktop-file-validate is missing (scripts/install-deps.sh installs it)")
endif()

set(share "${SCRATCH}/share")
# entry | the design type it opens (empty: none of ours)
set(entries "hortane-pro|application/x-hortane-design" "hortane-photo|application/x-hortane-photo-design"
            "dantrel|")
foreach(row ${entries})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 name)
  list(LENGTH row fields)
  set(type "")
  if(fields GREATER 1)
    list(GET row 1 type)
  endif()
  set(entry "${share}/applications/${name}.desktop")
  if(NOT EXISTS "${entry}")
    fail("${name}.desktop was not installed")
    continue()
  endif()
  execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate ${name}.desktop:\n${out}${err}")
  endif()
  file(STRINGS "${entry}" icon REGEX "^Icon=")
  string(REPLACE "Icon=" "" icon "${icon}")
  if(icon STREQUAL "" OR NOT EXISTS "${share}/icons/hicolor/scalable/apps/${icon}.svg")
    fail("${name}.desktop names the icon '${icon}', which is not in the hicolor theme")
  endif()
  file(STRINGS "${entry}" exec REGEX "^Exec=")
  if(NOT exec MATCHES "^Exec=${name} %f$")
    fail("${name}.desktop starts '${exec}', not its own program with the file")
  endif()
  if(NOT type STREQUAL "")
    # Read whole: the lines hold ';', which a list would split.
    file(READ "${entry}" text)
    if(NOT text MATCHES "\nMimeType=([^\n]*;)?${type};")
      fail("${name}.desktop does not open ${type}")
    endif()
    # The desktop's cache that a double click consults.
    set(cache "${share}/applications/mimeinfo.cache")
    if(EXISTS "${cache}")
      file(READ "${cache}" text)
      if(NOT text MATCHES "\n${type}=([^\n]*;)?${name}\\.desktop;")
        fail("the MIME cache does not send ${type} to ${name}.desktop")
      endif()
    endif()
    string(REPLACE "/" "-" typeIcon "${type}")
    if(NOT EXISTS "${share}/icons/hicolor/scalable/mimetypes/${typeIcon}.svg")
      fail("${type} has no icon ${typeIcon}.svg")
    endif()
  endif()
endforeach()

# The design types by their file names.
set(package "${share}/mime/packages/hortane.xml")
if(NOT EXISTS "${package}")
  fail("the MIME package hortane.xml was not installed")
else()
  file(READ "${package}" xml)
  foreach(pair "application/x-hortane-design|hzp" "application/x-hortane-photo-design|hzq")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 type)
    list(GET pair 1 ext)
    # The glob inside the type's own element.
    string(FIND "${xml}" "<mime-type type=\"${type}\">" start)
    set(element "")
    if(start GREATER -1)
      string(SUBSTRING "${xml}" ${start} -1 element)
      string(FIND "${element}" "</mime-type>" end)
      string(SUBSTRING "${element}" 0 ${end} element)
    endif()
    string(FIND "${element}" "<glob pattern=\"*.${ext}\"/>" glob)
    if(glob EQUAL -1)
      fail("hortane.xml does not give *.${ext} to ${type}")
    endif()
    # The database made at install reads the package as the desktop will.
    if(EXISTS "${share}/mime/globs2")
      file(STRINGS "${share}/mime/globs2" glob REGEX ":${type}:\\*\\.${ext}$")
      if(glob STREQUAL "")
        fail("the MIME database does not know *.${ext} as ${type}")
      endif()
    endif()
  endforeach()
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} desktop installation check(s) failed")
endif()
message(STATUS "desktop installation in ${SCRATCH}: entries, icons and MIME types are sound")
