# Sources of platform/attribution/, paths from the project root.
set(PLATFORM_ATTRIBUTION_SOURCES
  platform/attribution/FileAttribution.cpp
)
