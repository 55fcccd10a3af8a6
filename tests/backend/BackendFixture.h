// A bare engine with an in-memory store and the back-end services on a scripted HTTP client.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "FakeHttpClient.h"
#include "backend/BackendContext.h"
#include "backend/NetInfoMgr.h"
#include "backend/PackagedResources.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"

// Builds a back-end start with no network and no saved files: the engine is given a context and a
// store, and its time moves only when a test ticks it. A test sets the store, the context and the
// reply rules first, then calls boot(), then run() to let replies arrive. A test that replaces the
// engine has to give the new one the context and the store again.
class BackendFixture : public ::testing::Test {
  protected:
    BackendFixture() {
        ctx.settings.backendUrl = "http://backend.test";
        ctx.http = &http;
        ctx.attribution = &attribution;
        ctx.device.appVersion = "1.2.3";
        ctx.unixTime = [] { return int64_t{1700000000}; };
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
    }
    // The engine goes first, while the store, client and context it was given still exist; by
    // member order it would go after them.
    ~BackendFixture() override { engine.reset(); }

    NetInfoMgr* boot() {
        NetInfoMgr* mgr = NetInfoMgr::GetInstance(*engine);
        engine->tick(kFrame);
        return mgr;
    }
    void run(double seconds) {
        // The small margin keeps rounding in the sum from adding a frame: run(0.1) is six ticks.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) engine->tick(kFrame);
    }
    double now() const { return engine->time(); }

    static std::string packagedDocument() { return ch::readPackagedText("LocationData").value(); }
    // The packaged document with one tuning text changed, to tell documents apart.
    static std::string documentWithInterval(const std::string& interval);

    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<ch::Engine> engine = std::make_unique<ch::Engine>();
    ch::MemoryStore store;
    SaveDataManger save{store};
    FakeHttpClient http{[this] { return engine ? engine->time() : 0.0; }};
    RecordingAttribution attribution;
    BackendContext ctx;
    ch::LogCapture log;
};

inline std::string BackendFixture::documentWithInterval(const std::string& interval) {
    auto root = nlohmann::json::parse(packagedDocument());
    // init is JSON text inside a JSON string, so it is parsed and dumped on its own.
    auto init = nlohmann::json::parse(root["data"]["init"].get<std::string>());
    init["interval"] = interval;
    root["data"]["init"] = init.dump();
    return root.dump();
}
