// Event raising with handlers changing during the raise, subscriptions, and the seeded generator.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <memory>
#include <set>

#include "engine/scene/event.h"
#include "engine/scene/random.h"

namespace {

using engine::Event;
using engine::EventSubscription;
using engine::EventToken;
using engine::RandomGenerator;

// Checks how an event raises its handlers and how a seeded generator draws its values, with no
// world involved. Handlers are lambdas that append to a trace string or bump a counter held by
// reference, so those locals have to outlive the raises. The generator tests use fixed seeds,
// which makes their many draws repeat exactly from run to run.
TEST(EventTest, HandlersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::string trace;
    EXPECT_FALSE(event.HasSubscribers());
    event.Add([&](int n, const std::string& s) { trace += "a" + std::to_string(n) + s; });
    event.Add([&](int n, const std::string& s) { trace += "b" + std::to_string(n) + s; });
    EXPECT_TRUE(event.HasSubscribers());
    event.Invoke(1, "x");
    event(2, "y");
    EXPECT_EQ(trace, "a1xb1xa2yb2y");
}

// A handler removed before its turn is skipped in the same raise, while one added during the raise
// waits for the next. Removing t[2] from the first handler therefore gives "12" at once, but
// adding one gives "123" and only then "123n".
TEST(EventTest, AddingAndRemovingDuringARaise) {
    struct Case {
        const char* name;
        // What the first handler does, given the event and the tokens of handlers 1..3.
        std::function<void(Event<>&, std::vector<EventToken>&, std::string&)> action;
        std::string firstRaise;
        std::string secondRaise;
    };
    const std::vector<Case> cases = {
        {"removes itself", [](Event<>& e, auto& t, auto&) { e.Remove(t[0]); }, "123", "23"},
        {"removes a later one", [](Event<>& e, auto& t, auto&) { e.Remove(t[2]); }, "12", "12"},
        {"adds one", [](Event<>& e, auto&, std::string& trace) { e.Add([&trace] { trace += "n"; }); }, "123",
         "123n"},
        {"clears all", [](Event<>& e, auto&, auto&) { e.Clear(); }, "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        std::string trace;
        std::vector<EventToken> tokens;
        // Limits the action to the first raise, so the second shows its lasting effect and not
        // another change.
        bool acted = false;
        // The token list is captured by reference and filled before the first Invoke, so the first
        // handler can already reach t[2].
        tokens.push_back(event.Add([&] {
            trace += "1";
            if (!std::exchange(acted, true)) c.action(event, tokens, trace);
        }));
        tokens.push_back(event.Add([&] { trace += "2"; }));
        tokens.push_back(event.Add([&] { trace += "3"; }));
        event.Invoke();
        EXPECT_EQ(trace, c.firstRaise);
        trace.clear();
        event.Invoke();
        EXPECT_EQ(trace, c.secondRaise);
    }
}

TEST(EventTest, RaisingFromAHandlerAndDestroyingTheEventInOneAreSafe) {
    Event<int> event;
    std::string trace;
    // The inner raise runs to its end before the outer one goes on: a0, then a1 and b1 from depth
    // 1, then b0. The depth test stops the recursion after one level.
    event.Add([&](int depth) {
        trace += "a" + std::to_string(depth);
        if (depth == 0) event.Invoke(1);
    });
    event.Add([&](int depth) { trace += "b" + std::to_string(depth); });
    event.Invoke(0);
    EXPECT_EQ(trace, "a0a1b1b0");

    auto owned = std::make_unique<Event<>>();
    int calls = 0;
    owned->Add([&] {
        ++calls;
        owned.reset();  // the owner of the event goes away while it is raised
    });
    owned->Add([&] { ++calls; });
    owned->Invoke();
    // Unlike Clear, which ends the raise for the handlers still to come, destroying the event lets
    // the running raise finish, so the second handler counts too.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(owned, nullptr);
}

TEST(EventTest, SubscriptionRemovesItsHandlerAndSurvivesTheEvent) {
    auto event = std::make_unique<Event<>>();
    int calls = 0;
    {
        EventSubscription<> sub(*event, [&] { ++calls; });
        EXPECT_TRUE(sub.Active());
        event->Invoke();
        EventSubscription<> copy = sub;  // a copy subscribes nothing
        EXPECT_FALSE(copy.Active());
    }
    // The subscription left its scope above and took its handler with it, so this raise must leave
    // the count at 1.
    event->Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(event->HasSubscribers());

    EventSubscription<> moved;
    {
        EventSubscription<> sub(*event, [&] { ++calls; });
        // The handler now belongs to the outer object. The emptied source is destroyed at the end
        // of the block and must not remove it, or the next raise would not bring the count to 2.
        moved = std::move(sub);
    }
    event->Invoke();
    EXPECT_EQ(calls, 2);
    // The event goes first; the subscription must not touch it afterwards.
    event.reset();
    EXPECT_FALSE(moved.Active());
    moved.Reset();
}

TEST(EventTest, CopyOfAnEventStartsWithoutHandlers) {
    Event<> event;
    int calls = 0;
    event.Add([&] { ++calls; });
    Event<> copy = event;
    EXPECT_FALSE(copy.HasSubscribers());
    copy.Invoke();
    EXPECT_EQ(calls, 0);
}

TEST(RandomTest, IntRangesExcludeTheMaximum) {
    struct Case {
        int min, max;
    };
    // Covers a negative minimum, a range with a single value, and both ends of int, where a
    // careless max - min or min + offset could overflow.
    const Case cases[] = {{0, 3}, {-2, 1}, {5, 6}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 2, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        RandomGenerator random(7);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = random.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Every value of the range must turn up: -2..1 has to give -2, -1 and 0, three values. The
        // subtraction is done in long long.
        EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<long long>(c.max) - c.min));
    }
    RandomGenerator random(7);
    // An empty or reversed range gives the minimum.
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(4, 2), 4);
    // The whole int span works without overflow.
    for (int i = 0; i < 100; ++i)
        EXPECT_LT(random.Range(INT_MIN, INT_MAX), INT_MAX);
}

TEST(RandomTest, FloatRangesIncludeBothEndsAndNeverLeaveThem) {
    struct Case {
        float min, max;
    };
    // Near 1e6 floats are 0.0625 apart, so the 1% check below is met there only by drawing both
    // ends exactly. The last range is wider than a float can hold, hence the double arithmetic for
    // the span.
    const Case cases[] = {
        {0.0f, 1.0f}, {0.1f, 0.3f}, {-5.0f, -4.9f}, {1e6f, 1e6f + 1.0f}, {-FLT_MAX, FLT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        RandomGenerator random(11);
        // Each starts at the opposite end, so the first draw replaces both.
        float lowest = c.max, highest = c.min;
        for (int i = 0; i < 20000; ++i) {
            float v = random.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LE(v, c.max);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        // Spread over the whole range.
        const double span = static_cast<double>(c.max) - c.min;
        EXPECT_LT(lowest - static_cast<double>(c.min), span * 0.01);
        EXPECT_LT(static_cast<double>(c.max) - highest, span * 0.01);
    }
    RandomGenerator random(1);
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
    EXPECT_EQ(random.Range(3.0f, 1.0f), 3.0f);
}

TEST(RandomTest, SameSeedSameSequenceAndReseedingRestarts) {
    RandomGenerator a(42), b(42), c(43);
    std::vector<uint32_t> first;
    // One differing draw in the hundred is enough, since two seeds may agree on single values.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t va = a.NextU32();
        first.push_back(va);
        EXPECT_EQ(va, b.NextU32());
        differs |= va != c.NextU32();
    }
    EXPECT_TRUE(differs);
    // The generator is 100 draws in by now, so matching the stored list shows that the state
    // really goes back to the start.
    a.InitState(42);
    for (uint32_t v : first)
        EXPECT_EQ(a.NextU32(), v);
}

}  // namespace
