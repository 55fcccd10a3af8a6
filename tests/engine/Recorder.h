// A behaviour that writes every lifecycle call to a journal ("A.awake", "A.update", ...), with
// optional hooks so a test can change the scene from inside a callback.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace cht {

struct Journal {
    std::vector<std::string> calls;
    bool updates = true;  // record update / fixedUpdate too

    void add(std::string s) { calls.push_back(std::move(s)); }
    std::string str() const {
        std::string out;
        for (const auto& c : calls) out += (out.empty() ? "" : " ") + c;
        return out;
    }
    std::string take() {
        std::string s = str();
        calls.clear();
        return s;
    }
};

class Recorder : public ch::Behaviour {
  public:
    using Hook = std::function<void(Recorder&)>;
    Recorder(Journal& j, std::string tag) : journal(j), tag(std::move(tag)) {}

    Journal& journal;
    std::string tag;
    Hook onAwake, onEnableHook, onStart, onUpdate, onFixed, onDisableHook, onDestroyHook;

    void awake() override { call("awake", onAwake); }
    void onEnable() override { call("onEnable", onEnableHook); }
    void start() override { call("start", onStart); }
    void update(float) override {
        if (journal.updates) journal.add(tag + ".update");
        if (onUpdate) onUpdate(*this);
    }
    void fixedUpdate(float) override {
        if (journal.updates) journal.add(tag + ".fixed");
        if (onFixed) onFixed(*this);
    }
    void onDisable() override { call("onDisable", onDisableHook); }
    void onDestroy() override { call("onDestroy", onDestroyHook); }

  private:
    void call(const char* what, const Hook& hook) {
        journal.add(tag + "." + what);
        if (hook) hook(*this);
    }
};

}  // namespace cht
