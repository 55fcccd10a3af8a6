// The back end of a cubeharbor run, built from the program settings: libcurl when a back-end
// address is set, the attribution log in the data folder, and the desktop's device facts.
// It outlives every game of the run.
#pragma once
#include <memory>
#include <string>

#include "backend/BackendContext.h"

namespace ch {
class CurlHttpClient;
class FileAttribution;
}  // namespace ch
struct ProgramSetup;

class ProgramBackend {
  public:
    ProgramBackend(const ProgramSetup& setup, const std::string& appVersion);
    ~ProgramBackend();
    ProgramBackend(const ProgramBackend&) = delete;
    ProgramBackend& operator=(const ProgramBackend&) = delete;

    BackendContext* context() { return &context_; }
    // Lets the requests still in flight finish (the reports sent on quit), for at most
    // maxSeconds of wall-clock time.
    void drain(double maxSeconds);

  private:
    std::unique_ptr<ch::CurlHttpClient> http_;
    std::unique_ptr<ch::FileAttribution> attribution_;
    BackendContext context_;
};
