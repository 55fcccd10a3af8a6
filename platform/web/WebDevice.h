// Device facts and services in the browser: platform "other", the language and country of
// the browser's first language, store and mail links opened by the page (window.open), and
// the selection tap as a short vibration where the device has one. openUrl and
// hapticSelection are the desktop's functions (platform/device/DesktopDevice.h), met here.
#pragma once
#include <string>

#include "backend/DeviceServices.h"
#include "platform/device/DesktopDevice.h"

namespace ch {

// From navigator.language ("zh-CN" reads as "zh_CN").
DeviceFacts webDeviceFacts(std::string appVersion);

}  // namespace ch
