#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lockhaul::adnet {

/// An event of an ad handle. Subscribers are called in subscription order, each once per raise;
/// only `Owner` (the handle) raises it. A subscriber removed during a raise is not called after.
template <class Owner, class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using SubscriptionId = std::uint64_t;

    /// Adds a subscriber; returns its id for Unsubscribe. An empty handler is ignored (id 0).
    SubscriptionId Subscribe(Handler handler) {
        if (!handler) {
            return 0;
        }
        auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(handler), true});
        entries_.push_back(entry);
        return entry->id;
    }

    /// Removes a subscriber; an unknown id does nothing.
    void Unsubscribe(SubscriptionId id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                entries_.erase(it);
                return;
            }
        }
    }

    /// Number of current subscribers.
    std::size_t SubscriberCount() const { return entries_.size(); }

private:
    friend Owner;

    struct Entry {
        SubscriptionId id;
        Handler handler;
        bool active;
    };

    // Walks a copy so that a subscriber may subscribe or unsubscribe while it is being called.
    void Raise(const Args&... args) {
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->active) {
                entry->handler(args...);
            }
        }
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId nextId_ = 1;
};

}  // namespace lockhaul::adnet
