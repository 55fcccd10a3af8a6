// Runs HTTP GET and POST requests for the game and reports each outcome through a success
// or a failure callback on the main thread. Polls the HTTP client once per frame.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/HttpClient.h"
#include "storage/MonoSingleton.h"

struct NetWorkGetObject {
    uint64_t id = 0;
    std::string Url;
    std::function<void(const ch::HttpResponse&)> GetSuccess;
    std::function<void()> GetFail;
};

struct NetWorkPostObject {
    uint64_t id = 0;
    std::string URL;
    ch::FormFields Form;
    std::function<void(const ch::HttpResponse&)> PostSuccess;
    std::function<void()> PostFail;
};

class NetWorkManager : public MonoSingleton<NetWorkManager, "NetWorkManager"> {
  public:
    void HttpGet(const std::string& url, std::function<void(const ch::HttpResponse&)> success,
                 std::function<void()> fail);
    void HttpPost(const std::string& url, const ch::FormFields& form,
                  std::function<void(const ch::HttpResponse&)> success, std::function<void()> fail);

    size_t GetNetWorkGetListCount() const { return NetWorkGetList.size(); }
    size_t GetNetWorkPostListCount() const { return NetWorkPostList.size(); }

    // In flight, in order of issue.
    std::vector<NetWorkGetObject> NetWorkGetList;
    std::vector<NetWorkPostObject> NetWorkPostList;

    // The client in use: the context's unless set here.
    ch::HttpClient* client() const;
    void setClient(ch::HttpClient* client) { client_ = client; }

    void update(float dt) override;
    void onDestroy() override;

  private:
    template <class List>
    static auto take(List& list, uint64_t id);
    ch::HttpClient* client_ = nullptr;
    // Completions that arrive after this manager is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    uint64_t nextId_ = 1;
};
