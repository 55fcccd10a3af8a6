# Sources of platform/sdl/, paths from the project root.
set(PLATFORM_SDL_SOURCES
  platform/sdl/CubePalette.cpp
  platform/sdl/DrawList.cpp
  platform/sdl/FontFiles.cpp
  platform/sdl/GeneratedArt.cpp
  platform/sdl/MixerAudio.cpp
  platform/sdl/PngFile.cpp
  platform/sdl/PuzzleArt.cpp
  platform/sdl/RedrawTracker.cpp
  platform/sdl/SceneRenderer.cpp
  platform/sdl/SdlWindow.cpp
  platform/sdl/TextRenderer.cpp
  platform/sdl/UiArt.cpp
  platform/sdl/WindowIcon.cpp
)
