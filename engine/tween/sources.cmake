# Sources of engine/tween/, paths from the project root.
set(ENGINE_TWEEN_SOURCES
)
