// Nickname list: loading, shuffling, trimming and wrapping.
#include <algorithm>
#include <set>

#include "engine/storage/resources.h"
#include "pilots/pilot_names.h"
#include "support/test_world.h"

namespace {

using derby::test::WorldTest;

TEST_F(WorldTest, TwoNamesWithTrailingLineFeedsGiveThreeEntriesHandedOutInARepeatingOrder) {
    // Split at the line feeds this is "Basher\r", "Crumple" and an empty entry.
    World().GetResources().AddText("two_names", "Basher\r\nCrumple\n");
    PilotNames::LoadNames("two_names");
    ASSERT_EQ(PilotNames::Names().size(), 3u) << "the last line feed leaves an empty entry";
    std::vector<std::string> first, second;
    for (int i = 0; i < 3; ++i)
        first.push_back(PilotNames::GetNickName());
    for (int i = 0; i < 3; ++i)
        second.push_back(PilotNames::GetNickName());
    // Calls four to six repeat calls one to three in the same order.
    EXPECT_EQ(first, second) << "no new shuffle when the list wraps";
    // The shuffled order is not known in advance, so only the contents are compared; a multiset
    // would also show a name handed out twice.
    std::multiset<std::string> got(first.begin(), first.end());
    EXPECT_EQ(got, (std::multiset<std::string>{"", "Basher", "Crumple"}))
        << "trimmed, carriage return included";
    // The count runs on past the end of the list instead of wrapping with it.
    EXPECT_EQ(PilotNames::HandedOut(), 6);
}

TEST_F(WorldTest, TheShuffleDependsOnTheSeedAndKeepsEveryName) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "Name" + std::to_string(i) + "\n";
    World().GetResources().AddText("many", text);
    PilotNames::LoadNames("many");
    std::vector<std::string> a = PilotNames::Names();
    World().GetRandom().InitState(1234);
    PilotNames::LoadNames("many");
    std::vector<std::string> b = PilotNames::Names();
    EXPECT_NE(a, b);
    // Sorting removes the order, so equality now means that both shuffles hold the same entries,
    // none lost or doubled.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_EQ(PilotNames::HandedOut(), 0) << "a load restarts the count";
}

TEST_F(WorldTest, AMissingNamesResourceIsReportedAndTheListIsKept) {
    World().GetResources().AddText("kept", "Solo");
    PilotNames::LoadNames("kept");
    // The failed load logs an error and leaves "Solo" in place; as the only entry, it is returned
    // by every call.
    PilotNames::LoadNames("no_such_names");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "Can't find no_such_names in Resources"));
    EXPECT_EQ(PilotNames::GetNickName(), "Solo");
    EXPECT_EQ(PilotNames::GetNickName(), "Solo");
}

TEST_F(WorldTest, TheShippedNamesListHoldsAHundredDistinctNicknames) {
    PilotNames::LoadNames("names");
    std::set<std::string> names;
    // One call per entry goes through the list exactly once; blanks are skipped and the set merges
    // repeats, so the size counts distinct trimmed names.
    for (size_t i = 0; i < PilotNames::Names().size(); ++i) {
        std::string n = PilotNames::GetNickName();
        if (!n.empty()) names.insert(n);
    }
    EXPECT_GE(names.size(), 100u);
}

}  // namespace
