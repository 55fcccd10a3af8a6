# Sources of platform/web/ (the browser build's platform parts), paths from the project root.
set(PLATFORM_WEB_SOURCES
  platform/web/FetchHttpClient.cpp
  platform/web/WebDevice.cpp
)
