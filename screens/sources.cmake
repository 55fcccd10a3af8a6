# Sources of screens/, paths from the project root.
set(SCREENS_SOURCES
  screens/SoundBank.cpp
  screens/SoundManager.cpp
  screens/SoundSynth.cpp
)
