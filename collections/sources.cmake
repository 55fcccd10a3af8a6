# Sources of collections/, paths from the project root.
set(COLLECTIONS_SOURCES
  collections/BlockScrollPageTool.cpp
  collections/PagedScrollView.cpp
  collections/RobloxPuzzlePanel.cpp
  collections/RobloxShopDataManager.cpp
  collections/RobloxShopPanel.cpp
  collections/RobloxShopWidgets.cpp
  collections/RobloxSuccessPanel.cpp
  collections/ScrollPageTool.cpp
  collections/ScrollviewPoint.cpp
)
