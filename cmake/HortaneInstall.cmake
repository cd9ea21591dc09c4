# Installation: `cmake --install build [--prefix <prefix>]`.
#
# The three programs keep the layout of the build tree: one program folder,
# <prefix>/lib/hortane (the library folder of the platform), holds the
# executables beside their "data" and "help" folders, and <prefix>/bin links
# to them. The desktop gets a menu entry for each program, the MIME types of
# the designs (.hzp opens in Hortane Pro, .hzq in Hortane Photo) and the
# icons in the hicolor theme.
#
# Components: "programs" (executables, data and help, the links) and
# "desktop" (entries, MIME types, icons).
include(GNUInstallDirs)

set(HORTANE_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/hortane)
set(hortane_desktop_dir ${PROJECT_SOURCE_DIR}/data/desktop)

set(hortane_installed_programs)
foreach(program hortane-pro hortane-photo dantrel)
  if(TARGET ${program})
    list(APPEND hortane_installed_programs ${program})
  endif()
endforeach()

if(hortane_installed_programs)
  install(TARGETS ${hortane_installed_programs}
    RUNTIME DESTINATION ${HORTANE_INSTALL_PROGRAM_DIR} COMPONENT programs)
  # The publish dialog's web module, beside the programs, where they find it.
  if(TARGET hortane_publishweb)
    install(TARGETS hortane_publishweb
      LIBRARY DESTINATION ${HORTANE_INSTALL_PROGRAM_DIR} COMPONENT programs)
  endif()
  install(DIRECTORY ${HORTANE_PROGRAM_DIR}/data ${HORTANE_PROGRAM_DIR}/help
    DESTINATION ${HORTANE_INSTALL_PROGRAM_DIR} COMPONENT programs)
  # The links in bin: a relative target, so that the installed tree can be
  # moved (DESTDIR, packaging). The programs find their data folder through
  # the link, beside the executable it names.
  file(RELATIVE_PATH hortane_link_target /${CMAKE_INSTALL_BINDIR} /${HORTANE_INSTALL_PROGRAM_DIR})
  foreach(program ${hortane_installed_programs})
    install(CODE "
      set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${bin}\")
      file(REMOVE \"\${bin}/${program}\")
      file(CREATE_LINK \"${hortane_link_target}/${program}\" \"\${bin}/${program}\" SYMBOLIC)
      message(STATUS \"Installing: \${bin}/${program} -> ${hortane_link_target}/${program}\")
    " COMPONENT programs)
  endforeach()
endif()

install(FILES
    ${hortane_desktop_dir}/hortane-pro.desktop
    ${hortane_desktop_dir}/hortane-photo.desktop
    ${hortane_desktop_dir}/dantrel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${hortane_desktop_dir}/hortane-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME hortane.xml COMPONENT desktop)
install(FILES
    ${hortane_desktop_dir}/icons/hortane-pro.svg
    ${hortane_desktop_dir}/icons/hortane-photo.svg
    ${hortane_desktop_dir}/icons/dantrel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)
# The designs show their program's drawing.
install(FILES ${hortane_desktop_dir}/icons/hortane-pro.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
  RENAME application-x-hortane-design.svg COMPONENT desktop)
install(FILES ${hortane_desktop_dir}/icons/hortane-photo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
  RENAME application-x-hortane-photo-design.svg COMPONENT desktop)

# The desktop's caches, so that a double click opens a design at once. A
# staged install (DESTDIR, packaging) leaves them to the package's scripts.
install(CODE "set(hortane_datadir \"${CMAKE_INSTALL_DATADIR}\")" COMPONENT desktop)
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    set(share "${CMAKE_INSTALL_PREFIX}/${hortane_datadir}")
    find_program(HORTANE_UPDATE_MIME update-mime-database)
    if(HORTANE_UPDATE_MIME)
      execute_process(COMMAND ${HORTANE_UPDATE_MIME} "${share}/mime" RESULT_VARIABLE rc)
    endif()
    find_program(HORTANE_UPDATE_DESKTOP update-desktop-database)
    if(HORTANE_UPDATE_DESKTOP)
      execute_process(COMMAND ${HORTANE_UPDATE_DESKTOP} -q "${share}/applications")
    endif()
    find_program(HORTANE_UPDATE_ICONS gtk-update-icon-cache)
    if(HORTANE_UPDATE_ICONS AND EXISTS "${share}/icons/hicolor/index.theme")
      execute_process(COMMAND ${HORTANE_UPDATE_ICONS} -q -t "${share}/icons/hicolor")
    endif()
  endif()
]] COMPONENT desktop)
