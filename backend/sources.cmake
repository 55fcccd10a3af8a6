# Sources of backend/, paths from the project root.
set(BACKEND_SOURCES
  backend/ConfigRecords.cpp
  backend/PackagedResources.cpp
)
