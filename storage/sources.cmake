# Sources of storage/, paths from the project root.
set(STORAGE_SOURCES
  storage/Config.cpp
  storage/DateText.cpp
  storage/GetSystemData.cpp
  storage/MemoryStore.cpp
  storage/MonoSingleton.cpp
  storage/SaveDataManger.cpp
  storage/TextLayout.cpp
)
