# Sources of platform/log/, paths from the project root.
set(PLATFORM_LOG_SOURCES
  platform/log/LogFile.cpp
)
