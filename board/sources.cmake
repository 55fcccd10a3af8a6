# Sources of board/, paths from the project root.
set(BOARD_SOURCES
)
