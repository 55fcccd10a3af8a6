# Sources of guide/, paths from the project root.
set(GUIDE_SOURCES
  guide/GuideSteps.cpp
  guide/NewPlay.cpp
  guide/NewPlaySkill.cpp
  guide/NewUser.cpp
)
