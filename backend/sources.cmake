# Sources of backend/, paths from the project root.
set(BACKEND_SOURCES
  backend/Tuning.cpp
  backend/AttributionManager.cpp
  backend/BackendContext.cpp
  backend/BackendStatus.cpp
  backend/CashTiers.cpp
  backend/ConfigRecords.cpp
  backend/HttpClient.cpp
  backend/MessageCenterLogic.cpp
  backend/NetInfoMgr.cpp
  backend/NetWorkManager.cpp
  backend/PackagedCheck.cpp
  backend/PackagedResources.cpp
  backend/PostEventScript.cpp
)
