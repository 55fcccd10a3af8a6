# Sources of outlets/, paths from the project root.
set(OUTLETS_SOURCES
  outlets/AudioClipName.cpp
  outlets/GameOutlets.cpp
)
