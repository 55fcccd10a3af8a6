# Sources of platform/sdl/, paths from the project root.
set(PLATFORM_SDL_SOURCES
)
