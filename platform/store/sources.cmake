# Sources of platform/store/, paths from the project root.
set(PLATFORM_STORE_SOURCES
  platform/store/SaveLock.cpp
  platform/store/SqliteStore.cpp
)
