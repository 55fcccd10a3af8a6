# Sources of storage/, paths from the project root.
set(STORAGE_SOURCES
  storage/Config.cpp
  storage/DataFolder.cpp
  storage/DateText.cpp
  storage/GetSystemData.cpp
  storage/MemoryStore.cpp
  storage/ProgramSetup.cpp
  storage/SaveDataManger.cpp
  storage/Settings.cpp
  storage/StoreValueText.cpp
  storage/TextFile.cpp
)
