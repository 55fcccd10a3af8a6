# Sources of storage/, paths from the project root.
set(STORAGE_SOURCES
)
