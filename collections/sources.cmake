# Sources of collections/, paths from the project root.
set(COLLECTIONS_SOURCES
  collections/BlockScrollPageTool.cpp
  collections/BlocksBar.cpp
  collections/PackageManager.cpp
  collections/PackagePanel.cpp
  collections/PackageRules.cpp
  collections/PagedScrollView.cpp
  collections/PuzzleItem.cpp
  collections/PuzzleRewardPanel.cpp
  collections/ScrollPageTool.cpp
  collections/ScrollviewPoint.cpp
  collections/ThemesBar.cpp
)
