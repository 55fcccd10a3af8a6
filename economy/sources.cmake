# Sources of economy/, paths from the project root.
set(ECONOMY_SOURCES
  economy/GameDataManager.cpp
  economy/CashDataManager.cpp
  economy/TaskDataManager.cpp
)
