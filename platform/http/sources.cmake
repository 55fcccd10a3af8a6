# Sources of platform/http/, paths from the project root.
set(PLATFORM_HTTP_SOURCES
  platform/http/CurlHttpClient.cpp
  platform/http/CurlLibrary.cpp
)
