# Sources of engine/tween/, paths from the project root.
set(ENGINE_TWEEN_SOURCES
  engine/tween/Ease.cpp
  engine/tween/Tween.cpp
  engine/tween/TweenManager.cpp
  engine/tween/NodeTweens.cpp
)
