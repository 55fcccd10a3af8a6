/*
 * Sets up the back-end parts of a run and keeps them alive behind context_, which holds plain
 * pointers to them.
 */
#include "app/cubeharbor/ProgramBackend.h"

#include <chrono>
#include <thread>

#include "platform/attribution/FileAttribution.h"
#include "platform/device/DesktopDevice.h"
#include "platform/http/CurlHttpClient.h"
#include "storage/ProgramSetup.h"

ProgramBackend::ProgramBackend(const ProgramSetup& setup, const std::string& appVersion) {
    context_.settings = backendSettingsFrom(setup.settings);
    if (!context_.settings.backendUrl.empty()) {
        http_ = std::make_unique<ch::CurlHttpClient>();
        context_.http = http_.get();
    }
    attribution_ = std::make_unique<ch::FileAttribution>(setup.dataFolder + "/" +
                                                         ch::FileAttribution::kFileName);
    context_.attribution = attribution_.get();
    context_.device = ch::desktopDeviceFacts(appVersion);
}

// Defined here because the unique_ptr members need the full types, which the header only declares.
ProgramBackend::~ProgramBackend() = default;

// Polls so that replies are handled, pausing 2 ms between polls to spare the processor. Requests
// still open at the deadline are left as they are, without an error.
void ProgramBackend::drain(double maxSeconds) {
    if (!http_) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (http_->inFlight() > 0 && std::chrono::steady_clock::now() < until) {
        http_->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
