/*
 * Reads the device facts from the environment, starts the URL opener as a child process and logs
 * haptic taps.
 */
#include "platform/device/DesktopDevice.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>
#include <utility>

#include "engine/Log.h"

extern char** environ;

namespace ch {

DeviceFacts desktopDeviceFacts(std::string appVersion) {
    DeviceFacts facts;
    facts.platform = "other";
    facts.appVersion = std::move(appVersion);
    const char* locale = nullptr;
    // A variable that is set but empty counts as unset: with LC_ALL="" and LANG="de_DE.UTF-8" the
    // loop goes on to LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    localeFacts(locale ? locale : "", facts.systemLanguage, facts.country);
    return facts;
}

bool openUrl(const std::string& url) {
    if (url.empty()) return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp() searches PATH and returns an error number, not -1, so anything but 0 is a
    // failure.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::write("open URL: xdg-open could not be started");
        return false;
    }
    // Reap the opener when it ends, without making the caller wait.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

void hapticSelection() {
    Log::write("haptic: selection");
}

}  // namespace ch
