/*
 * Loads a text resource into a shuffled list of entries and deals them out by a running index.
 * Every public operation works on the world that is current at the moment of the call, so the same
 * call can reach another list once the current world changes. LoadNames replaces list and index
 * together; GetNickName advances the index, and SetHandedOut moves it without touching the order.
 */
#include "pilots/pilot_names.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/random.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

namespace {
// Forward Fisher-Yates: for each position but the last, swap with a random position from it onward.
void Shuffle(std::vector<std::string>& list) {
    const int n = static_cast<int>(list.size());
    if (n <= 1) return;
    for (int i = 0; i <= n - 2; ++i) {
        int j = engine::Random::Range(i, n);
        std::swap(list[i], list[j]);
    }
}

std::string Trim(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(space);
    // Blank text must return here: substr with a start of npos would throw std::out_of_range.
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}
}  // namespace

PilotNames::List& PilotNames::Current() {
    if (engine::World* world = engine::World::Current()) return world->Local<List>();
    thread_local List none;
    // Emptied on each call, so whatever a caller writes while no world is current is gone by the
    // next call.
    none = {};
    return none;
}

const std::vector<std::string>& PilotNames::Names() {
    return Current().m_nickmanes;
}

int PilotNames::HandedOut() {
    return Current().m_index;
}

void PilotNames::SetHandedOut(int count) {
    Current().m_index = count < 0 ? 0 : count;
}

void PilotNames::LoadNames(const std::string& fileName) {
    engine::World* world = engine::World::Current();
    std::optional<std::string> text = world ? world->GetResources().LoadText(fileName) : std::nullopt;
    if (!text) {
        engine::Log::Error("Can't find " + fileName + " in Resources");
        return;
    }
    // Every piece between line feeds is an entry, empty ones included; carriage returns are trimmed
    // only when a name is handed out.
    std::vector<std::string> names;
    size_t start = 0;
    while (true) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) {
            // The piece after the last line feed counts too: "A\nB\n" gives "A", "B" and an empty
            // entry.
            names.push_back(text->substr(start));
            break;
        }
        names.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    Shuffle(names);
    List& list = world->Local<List>();
    list.m_nickmanes = std::move(names);
    list.m_index = 0;
}

std::string PilotNames::GetNickName() {
    List& list = Current();
    if (list.m_nickmanes.empty()) return {};
    // With 3 entries and an index of 7, 7 % 3 picks entry 1.
    const std::string& name = list.m_nickmanes[static_cast<size_t>(list.m_index) % list.m_nickmanes.size()];
    ++list.m_index;
    return Trim(name);
}
