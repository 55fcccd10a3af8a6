/*
 * Keeps a list of listeners under each message name and calls them synchronously, inside Send.
 * Register, Remove and Send share one linear lookup by name; a name whose last listener is removed
 * keeps its empty list until Clear.
 */
#include "backend/MessageCenterLogic.h"

// The pointer holds only until dictionaryMessage next changes, so callers use it at once.
std::vector<MessageCenterLogic::Entry>* MessageCenterLogic::find(const std::string& name) {
    for (auto& [key, listeners] : dictionaryMessage)
        if (key == name) return &listeners;
    return nullptr;
}

void MessageCenterLogic::Register(const std::string& name, const void* owner, Listener listener) {
    if (auto* listeners = find(name)) {
        listeners->push_back({owner, std::move(listener)});
        return;
    }
    dictionaryMessage.push_back({name, {{owner, std::move(listener)}}});
}

void MessageCenterLogic::Remove(const std::string& name, const void* owner) {
    auto* listeners = find(name);
    if (!listeners) return;
    for (auto it = listeners->begin(); it != listeners->end(); ++it) {
        if (it->owner == owner) {
            // Erasing invalidates the iterator, so the loop must end here.
            listeners->erase(it);
            return;
        }
    }
}

void MessageCenterLogic::Send(const std::string& name, const MessageData& payload) {
    auto* listeners = find(name);
    if (!listeners) return;
    // A listener may call Register or Remove, which could move or erase the entries being walked;
    // the copy keeps this round intact.
    const std::vector<Entry> snapshot = *listeners;
    for (const Entry& e : snapshot)
        if (e.fn) e.fn(payload);
}

void MessageCenterLogic::Clear() {
    dictionaryMessage.clear();
}

size_t MessageCenterLogic::listenerCount(const std::string& name) const {
    for (const auto& [key, listeners] : dictionaryMessage)
        if (key == name) return listeners.size();
    return 0;
}
