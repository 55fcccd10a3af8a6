# Sources of effects/, paths from the project root.
set(EFFECTS_SOURCES
  effects/FrameAnimation.cpp
  effects/MaterialSweeps.cpp
  effects/LoopTweens.cpp
  effects/SwitchImage.cpp
  effects/TextSpacing.cpp
  effects/LayoutFitters.cpp
)
