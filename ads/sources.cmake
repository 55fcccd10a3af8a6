# Sources of ads/, paths from the project root.
set(ADS_SOURCES
  ads/ADManager.cpp
  ads/AdSettings.cpp
)
