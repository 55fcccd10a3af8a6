# Sources of economy/, paths from the project root.
set(ECONOMY_SOURCES
  economy/CaseCash.cpp
  economy/CaseKeyDatamanager.cpp
  economy/CheckIn.cpp
  economy/GameDataManager.cpp
  economy/Ledger.cpp
  economy/CashDataManager.cpp
  economy/TaskDataManager.cpp
)
