# `cmake --install`: a desktop game's layout under the prefix. Programs in bin/ find their
# resources at ../share/cubeharbor, so the prefix can be anywhere.
include(GNUInstallDirs)
foreach(program cubeharbor cubeharbor-sim cubeharbor-prefs cubeharbor-server)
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
endif()
