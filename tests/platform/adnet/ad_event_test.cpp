/*
 * Checks how AdEvent calls its subscribers, above all when the list changes while a raise is under
 * way. Each test subscribes handlers on a Source, raises through Fire and counts the calls. A
 * removal takes effect within the current raise, an addition from the next one.
 */
#include "platform/adnet/ad_event.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lockhaul::adnet {
namespace {

struct Source {
    AdEvent<Source, int> changed;
    void Fire(int value) { changed.Raise(value); }
};

TEST(AdNetEvent, EachSubscriberGetsEachRaiseOnceInOrder) {
    Source source;
    std::vector<std::string> calls;
    source.changed.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    source.changed.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    source.Fire(1);
    source.Fire(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(AdNetEvent, UnsubscribedDuringRaiseIsNotCalledAfterwards) {
    Source source;
    int secondCalls = 0;
    // Declared before both handlers because the first one captures it by reference and reads the
    // id that the later Subscribe fills in. The second raise unsubscribes the same id again, which
    // must leave the first handler in place.
    AdEvent<Source, int>::SubscriptionId second = 0;
    source.changed.Subscribe([&](int) { source.changed.Unsubscribe(second); });
    second = source.changed.Subscribe([&](int) { ++secondCalls; });
    source.Fire(1);
    source.Fire(2);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(source.changed.SubscriberCount(), 1u);
}

TEST(AdNetEvent, SubscribedDuringRaiseWaitsForTheNextRaise) {
    Source source;
    int lateCalls = 0;
    bool subscribed = false;
    source.changed.Subscribe([&](int) {
        // Without this flag each raise would add one more handler.
        if (!subscribed) {
            subscribed = true;
            source.changed.Subscribe([&](int) { ++lateCalls; });
        }
    });
    source.Fire(1);
    EXPECT_EQ(lateCalls, 0);
    source.Fire(2);
    EXPECT_EQ(lateCalls, 1);
}

TEST(AdNetEvent, EmptyHandlerIsIgnored) {
    Source source;
    // Id 0 stands for no subscription.
    EXPECT_EQ(source.changed.Subscribe({}), 0u);
    EXPECT_EQ(source.changed.SubscriberCount(), 0u);
    source.Fire(1);
}

}  // namespace
}  // namespace lockhaul::adnet
