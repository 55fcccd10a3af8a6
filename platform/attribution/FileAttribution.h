// The desktop attribution service: every event becomes one JSON line
// {"kind":..,"token":..,"params":{name: value, ...}} (parameters in order) appended to a file
// in the data folder. The file is opened for each event, so a crash loses nothing written.
#pragma once
#include <string>

#include "backend/AttributionService.h"

namespace ch {

class FileAttribution : public AttributionService {
  public:
    explicit FileAttribution(std::string path) : path_(std::move(path)) {}
    void track(const AttributionEvent& event) override;
    const std::string& path() const { return path_; }

    // The line written for an event.
    static std::string line(const AttributionEvent& event);
    static constexpr const char* kFileName = "attribution.jsonl";

  private:
    std::string path_;
    bool warned_ = false;
};

}  // namespace ch
