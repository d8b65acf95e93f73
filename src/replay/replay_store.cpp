/*
 * Keeps finished rounds as numbered files in a folder and prunes old ones. The file names carry
 * the number and whether the round was won, so List rebuilds the order from them on each call.
 * Rounds returns the paths oldest first, while Keep picks the next number, writes the replay and
 * then deletes what has aged out.
 */
#include "replay/replay_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "engine/storage/atomic_file.h"
#include "engine/storage/own_folder.h"

namespace derby::replay {

namespace fs = std::filesystem;

namespace {

constexpr const char* c_prefix = "round-";
constexpr const char* c_extension = ".replay";
constexpr const char* c_wonSuffix = "-won";

struct RoundFile {
    unsigned long long Number = 0;
    bool Won = false;
    fs::path Path;
};

// "round-<digits>[-won].replay"; anything else in the folder is not the store's and is left alone.
std::optional<RoundFile> Parse(const fs::path& path) {
    std::string name = path.filename().string();
    const std::string prefix = c_prefix, extension = c_extension, won = c_wonSuffix;
    // Requires at least one character between prefix and extension, which also keeps the
    // subtractions from wrapping.
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    RoundFile file;
    file.Path = path;
    if (middle.size() > won.size() && middle.compare(middle.size() - won.size(), won.size(), won) == 0) {
        file.Won = true;
        middle.resize(middle.size() - won.size());
    }
    if (middle.empty() ||
        !std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // A number too large for the type is an error here, so such a file is ignored.
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + middle.size(), file.Number);
    if (error != std::errc() || end != middle.data() + middle.size()) return std::nullopt;
    return file;
}

std::vector<RoundFile> List(const fs::path& folder) {
    std::vector<RoundFile> files;
    std::error_code ec;
    // If the folder cannot be opened, the list is simply empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (auto file = Parse(it->path())) files.push_back(*file);
    }
    // Sorted by value, because by name 1000000 would come before 999999.
    std::sort(files.begin(), files.end(),
              [](const RoundFile& a, const RoundFile& b) { return a.Number < b.Number; });
    return files;
}

}  // namespace

std::vector<fs::path> ReplayStore::Rounds() const {
    std::vector<fs::path> paths;
    for (const RoundFile& file : List(m_folder))
        paths.push_back(file.Path);
    return paths;
}

fs::path ReplayStore::Keep(const Replay& replay, std::string& why) {
    if (!engine::EnsureOwnFolder(m_folder, why)) return {};
    std::vector<RoundFile> files = List(m_folder);
    // One past the highest number present; gaps are not refilled.
    const unsigned long long number = files.empty() ? 1 : files.back().Number + 1;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%06llu", number);
    const fs::path path =
        m_folder / (std::string(c_prefix) + digits + (Won(replay) ? c_wonSuffix : "") + c_extension);
    // Written before pruning, so a failed write deletes nothing.
    if (!engine::WriteFileAtomically(path, Encode(replay), why)) return {};
    // Has the highest number, so the list stays sorted.
    files.push_back({number, Won(replay), path});
    // The newest c_keptRounds stay whatever their result; older ones only when won.
    const size_t older = files.size() > c_keptRounds ? files.size() - c_keptRounds : 0;
    // If the limit were 20, 23 files would make indices 0 to 2 candidates.
    for (size_t i = 0; i < older; ++i) {
        if (files[i].Won) continue;
        std::error_code ec;
        // A failed removal is ignored; the next Keep lists the file again and retries.
        fs::remove(files[i].Path, ec);
    }
    return path;
}

}  // namespace derby::replay
