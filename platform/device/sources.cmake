# Sources of platform/device/, paths from the project root.
set(PLATFORM_DEVICE_SOURCES
  platform/device/DesktopDevice.cpp
  platform/device/LocaleFacts.cpp
)
