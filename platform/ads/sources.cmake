# Sources of platform/ads/, paths from the project root.
set(PLATFORM_ADS_SOURCES
  platform/ads/LocalAdService.cpp
)
