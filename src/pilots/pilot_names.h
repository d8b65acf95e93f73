#pragma once
// The nickname list from which every opponent takes its name: loaded once from a text resource (one
// name per line), shuffled, then handed out in that order, wrapping around without a new shuffle. Each
// World has its own list and position; the operations use the current world's.
#include <string>
#include <vector>

class PilotNames {
public:
    // Loads and shuffles the list from the text resource `fileName` (the game uses "names"). A missing
    // resource is logged and the current list and position are kept.
    static void LoadNames(const std::string& fileName);
    // The next nickname, white space trimmed from both ends; the list wraps around. Empty when no list
    // was ever loaded.
    static std::string GetNickName();

    // The shuffled entries as loaded (untrimmed) and the number handed out since the last load.
    static const std::vector<std::string>& Names();
    static int HandedOut();
    // Continues handing out from entry `count` (a replay restores where the recorded round started).
    static void SetHandedOut(int count);

private:
    struct List {
        std::vector<std::string> m_nickmanes;
        int m_index = 0;
    };
    // The current world's list; with no world current, an empty one.
    static List& Current();
};
