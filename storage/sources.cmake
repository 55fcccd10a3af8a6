# Sources of storage/, paths from the project root.
set(STORAGE_SOURCES
  storage/Config.cpp
  storage/MemoryStore.cpp
  storage/SaveDataManger.cpp
)
