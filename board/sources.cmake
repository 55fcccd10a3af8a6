# Sources of board/, paths from the project root.
set(BOARD_SOURCES
  board/CubeCreate.cpp
  board/CubeItem.cpp
  board/CubeItemBg.cpp
  board/CubeManager.cpp
  board/CubeManagerClock.cpp
  board/CubeManagerSave.cpp
  board/CubeManagerSkills.cpp
  board/CubeMergeEvent.cpp
  board/CubeTouch.cpp
  board/Location.cpp
)
