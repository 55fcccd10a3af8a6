# The browser build (CH_WEB, with emscripten's toolchain): the libraries of the game as in the
# native build, the web platform parts in place of the desktop's, the page program in app/web
# and the simulator for node. Its libraries come from scripts/build-web-deps (CH_WEB_DEPS).
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "CH_WEB needs emscripten's toolchain: emcmake cmake ... (make web)")
endif()

# The ttf and mixer packages built without shared libraries name only their static targets.
foreach(lib SDL2_ttf SDL2_mixer)
  if(TARGET ${lib}::${lib}-static AND NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()

include(platform/store/sources.cmake)
include(platform/attribution/sources.cmake)
include(platform/web/sources.cmake)
ch_library(platform
  FOLDERS platform/store platform/attribution platform/web platform/device
  SOURCES ${PLATFORM_STORE_SOURCES} ${PLATFORM_ATTRIBUTION_SOURCES} ${PLATFORM_WEB_SOURCES}
          ${PROJECT_SOURCE_DIR}/platform/device/LocaleFacts.cpp
  USES backend
  LIBS SQLite::SQLite3)

include(platform/sdl/sources.cmake)
ch_library(platform_sdl FOLDERS platform/sdl SOURCES ${PLATFORM_SDL_SOURCES} USES engine
  LIBS SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer ZLIB::ZLIB)

add_subdirectory(app)
