# Sources of engine/, paths from the project root.
set(ENGINE_SOURCES
  engine/Audio.cpp
  engine/Behaviour.cpp
  engine/Calendar.cpp
  engine/Camera.cpp
  engine/Engine.cpp
  engine/Input.cpp
  engine/InputField.cpp
  engine/LetterSpacing.cpp
  engine/Log.cpp
  engine/Micros.cpp
  engine/Node.cpp
  engine/Random.cpp
  engine/TextLayout.cpp
  engine/Timers.cpp
)
