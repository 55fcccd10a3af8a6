# Sources of economy/, paths from the project root.
set(ECONOMY_SOURCES
  economy/CaseCash.cpp
  economy/CaseKeyDatamanager.cpp
  economy/GameDataManager.cpp
)
