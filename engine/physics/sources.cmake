# Sources of engine/physics/, paths from the project root.
set(ENGINE_PHYSICS_SOURCES
  engine/physics/PhysicsWorld.cpp
  engine/physics/PhysicsNotices.cpp
)
