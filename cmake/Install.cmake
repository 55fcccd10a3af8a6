# `cmake --install`: a desktop game's layout under the prefix. Programs in bin/ find their
# resources at ../share/cubeharbor, so the prefix can be anywhere.
include(GNUInstallDirs)
# Installed programs are stripped (the build keeps its debugging information); a developer
# who wants it installed too configures with -DCH_INSTALL_STRIP=OFF.
option(CH_INSTALL_STRIP "Strip the installed programs" ON)
if(CH_INSTALL_STRIP)
  install(CODE "if(NOT DEFINED CMAKE_INSTALL_DO_STRIP)\n  set(CMAKE_INSTALL_DO_STRIP 1)\nendif()")
endif()
set(ch_programs cubeharbor cubeharbor-sim cubeharbor-prefs cubeharbor-server)
foreach(program ${ch_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/cubeharbor
        PATTERN README.md EXCLUDE)
if(TARGET cubeharbor)
  install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/cubeharbor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/cubeharbor.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  # What software centres show (AppStream), with this version's release.
  configure_file(${PROJECT_SOURCE_DIR}/app/desktop/com.plumtile.cubeharbor.metainfo.xml
                 ${PROJECT_BINARY_DIR}/desktop/com.plumtile.cubeharbor.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/desktop/com.plumtile.cubeharbor.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
# The server's systemd unit where a distribution's package puts it (/usr/lib/systemd/system
# for the prefix /usr), ExecStart naming the installed program. systemctl finds it there.
set(CH_SYSTEMD_UNITDIR "lib/systemd/system" CACHE STRING
    "Where cmake --install puts the server's systemd unit (under the prefix unless absolute)")
if(TARGET cubeharbor-server)
  install(CODE "set(CH_UNIT_SOURCE \"${PROJECT_SOURCE_DIR}/server/cubeharbor-server.service\")
set(CH_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(CH_UNITDIR \"${CH_SYSTEMD_UNITDIR}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/ServerUnit.cmake\")")
endif()

# Man pages, made by help2man from each installed program's --help (so the paths they name
# are the installed ones). The game is in section 6, the tools in 1.
find_program(CH_HELP2MAN help2man)
if(NOT CH_HELP2MAN)
  message(STATUS "help2man not found: cmake --install makes no man pages (scripts/install-deps "
                 "installs it)")
  return()
endif()
set(ch_man_cubeharbor "6;the merge board game of numbered cubes")
set(ch_man_cubeharbor-sim "1;Cube Harbor's balance simulator")
set(ch_man_cubeharbor-prefs "1;inspect and edit a Cube Harbor save store")
set(ch_man_cubeharbor-server "1;Cube Harbor's reference back end")
foreach(program ${ch_programs})
  if(TARGET ${program})
    list(GET ch_man_${program} 0 section)
    list(GET ch_man_${program} 1 name)
    install(CODE "set(CH_HELP2MAN \"${CH_HELP2MAN}\")
set(CH_PROGRAM \"${program}\")
set(CH_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(CH_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
set(CH_SECTION \"${section}\")
set(CH_NAME \"${name}\")
set(CH_VERSION \"${PROJECT_VERSION}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake\")")
  endif()
endforeach()
