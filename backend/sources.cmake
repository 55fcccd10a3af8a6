# Sources of backend/, paths from the project root.
set(BACKEND_SOURCES
)
