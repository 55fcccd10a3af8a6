// Named messages delivered to any number of listeners, in order of registration.
// A listener is known by its owner: Remove takes out that owner's first registration.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/MonoSingleton.h"

struct MessageData {
    std::string text;
};

class MessageCenterLogic : public MonoSingleton<MessageCenterLogic, "MessageCenterLogic"> {
  public:
    using Listener = std::function<void(const MessageData&)>;

    // A listener registered twice is called twice.
    void Register(const std::string& name, const void* owner, Listener listener);
    void Remove(const std::string& name, const void* owner);
    // Listeners added or removed by a listener take effect from the next Send.
    void Send(const std::string& name, const MessageData& payload = {});
    void Clear();
    size_t listenerCount(const std::string& name) const;

  private:
    struct Entry {
        const void* owner;
        Listener fn;
    };
    // Names in order of first registration.
    std::vector<std::pair<std::string, std::vector<Entry>>> dictionaryMessage;
    std::vector<Entry>* find(const std::string& name);
};
