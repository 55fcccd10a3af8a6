# Sources of engine/, paths from the project root.
set(ENGINE_SOURCES
)
