// On-disk side of Prefs: the JSON format, the atomic save with its previous version, and the recovery
// from a damaged file (see prefs.h for the layout and the order of the steps).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/log.h"
#include "engine/storage/prefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* c_format = "derby-prefs";
constexpr int c_version = 1;
// Names tried for a damaged file before giving up: <file>.damaged, <file>.damaged.1, ...
constexpr int c_maxDamagedCopies = 100;

std::string ErrnoText() {
    return std::strerror(errno);
}

bool IsValidUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

json EncodeValue(const Prefs::Value& value) {
    if (const int* i = std::get_if<int>(&value)) return json{{"int", *i}};
    if (const float* f = std::get_if<float>(&value)) {
        if (std::isnan(*f)) return json{{"float", "nan"}};
        if (std::isinf(*f)) return json{{"float", *f > 0 ? "inf" : "-inf"}};
        return json{{"float", static_cast<double>(*f)}};
    }
    const std::string& s = std::get<std::string>(value);
    if (!IsValidUtf8(s)) return json{{"bytes", ToHex(s)}};
    return json{{"string", s}};
}

// The value of one entry, or the reason it is not one.
std::optional<Prefs::Value> DecodeValue(const json& entry, std::string& why) {
    if (!entry.is_object() || entry.size() != 1) {
        why = "not an object with one typed member";
        return std::nullopt;
    }
    const auto member = entry.begin();
    const std::string& type = member.key();
    const json& v = member.value();
    if (type == "int") {
        if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX))
            return Prefs::Value(static_cast<int>(v.get<uint64_t>()));
        if (v.is_number_integer() && !v.is_number_unsigned()) {
            int64_t i = v.get<int64_t>();
            if (i >= INT_MIN && i <= INT_MAX) return Prefs::Value(static_cast<int>(i));
        }
        why = "int out of range or not an integer";
        return std::nullopt;
    }
    if (type == "float") {
        if (v.is_number()) return Prefs::Value(static_cast<float>(v.get<double>()));
        if (v == "nan") return Prefs::Value(std::nanf(""));
        if (v == "inf") return Prefs::Value(HUGE_VALF);
        if (v == "-inf") return Prefs::Value(-HUGE_VALF);
        why = "float is not a number";
        return std::nullopt;
    }
    if (type == "string") {
        if (v.is_string()) return Prefs::Value(v.get<std::string>());
        why = "string is not a string";
        return std::nullopt;
    }
    if (type == "bytes" && v.is_string()) {
        if (auto bytes = FromHex(v.get<std::string>())) return Prefs::Value(std::move(*bytes));
        why = "bytes are not hexadecimal";
        return std::nullopt;
    }
    why = "unknown type '" + type + "'";
    return std::nullopt;
}

enum class ReadResult { Missing, Ok, Damaged };

ReadResult ReadStore(const fs::path& path, std::map<std::string, Prefs::Value>& values, std::string& why) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return ReadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened: " + ErrnoText();
        return ReadResult::Damaged;
    }
    std::ostringstream text;
    text << in.rdbuf();
    json root = json::parse(text.str(), nullptr, false);
    if (root.is_discarded()) {
        why = text.str().empty() ? "empty file" : "not valid JSON (truncated or damaged)";
        return ReadResult::Damaged;
    }
    if (!root.is_object() || root.value("format", std::string()) != c_format) {
        why = "not a preferences file";
        return ReadResult::Damaged;
    }
    if (!root.contains("version") || !root["version"].is_number_integer() ||
        root["version"].get<int64_t>() != c_version) {
        why = "unsupported version";
        return ReadResult::Damaged;
    }
    auto it = root.find("values");
    if (it == root.end() || !it->is_object()) {
        why = "no \"values\" object";
        return ReadResult::Damaged;
    }
    std::map<std::string, Prefs::Value> loaded;
    for (const auto& [key, entry] : it->items()) {
        std::string entryWhy;
        std::optional<Prefs::Value> value = DecodeValue(entry, entryWhy);
        if (!value) {
            why = "key '" + key + "': " + entryWhy;
            return ReadResult::Damaged;
        }
        loaded.emplace(key, std::move(*value));
    }
    values = std::move(loaded);
    return ReadResult::Ok;
}

// Renames a damaged file to the first free <file>.damaged[.N]; never replaces an earlier damaged copy.
std::optional<fs::path> MoveAside(const fs::path& path) {
    for (int n = 0; n < c_maxDamagedCopies; ++n) {
        fs::path target = Prefs::Companion(path, Prefs::c_damagedSuffix);
        if (n > 0) target += "." + std::to_string(n);
        std::error_code ec;
        if (fs::exists(target, ec) || ec) continue;
        if (::rename(path.c_str(), target.c_str()) == 0) return target;
        Log::Error("[Prefs] Cannot move the damaged file " + path.string() + " aside: " + ErrnoText());
        return std::nullopt;
    }
    Log::Error("[Prefs] Cannot move the damaged file " + path.string() + " aside: too many damaged copies");
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Exclusive advisory lock on <file>.lock for the length of one save, so that two running copies of the game
// never write the same temporary file at once. The kernel drops it when the process dies, even by SIGKILL.
class SaveLock {
public:
    explicit SaveLock(const fs::path& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;  // the save itself will fail and say why
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            // No locks on this file system: saves still work, only two copies of the game could clash.
            Log::Warning("[Prefs] Cannot lock " + path.string() + ": " + ErrnoText());
            break;
        }
    }
    ~SaveLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

private:
    int m_fd = -1;
};

bool FsyncDirectory(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::filesystem::path Prefs::Companion(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

void Prefs::Load() {
    m_values.clear();
    m_dirty = false;
    m_mainNeedsMoveAside = false;
    if (m_file.empty()) {
        m_origin = Origin::Memory;
        return;
    }
    std::string why;
    ReadResult main = ReadStore(m_file, m_values, why);
    if (main == ReadResult::Ok) {
        m_origin = Origin::File;
        return;
    }
    if (main == ReadResult::Damaged) {
        std::optional<fs::path> aside = MoveAside(m_file);
        Log::Error("[Prefs] Damaged preferences file " + m_file.string() + " (" + why + "); " +
                   (aside ? "kept as " + aside->string() : std::string("left in place")));
        m_mainNeedsMoveAside = !aside;
    }

    const fs::path previous = Companion(m_file, c_previousSuffix);
    ReadResult prev = ReadStore(previous, m_values, why);
    if (prev == ReadResult::Ok) {
        m_origin = Origin::Previous;
        // The restored values are not in the main file yet: the next Save writes them there.
        m_dirty = true;
        if (main == ReadResult::Missing)
            Log::Warning("[Prefs] " + m_file.string() + " is missing; using its previous version " +
                         previous.string());
        else
            Log::Warning("[Prefs] Using the previous version " + previous.string());
        return;
    }
    if (prev == ReadResult::Damaged) {
        std::optional<fs::path> aside = MoveAside(previous);
        Log::Error("[Prefs] Damaged previous preferences file " + previous.string() + " (" + why + "); " +
                   (aside ? "kept as " + aside->string() : std::string("left in place")) +
                   "; starting with empty preferences");
    }
    m_values.clear();
    m_origin = Origin::Empty;
}

bool Prefs::Save() {
    if (m_file.empty()) {
        m_dirty = false;
        return true;
    }
    if (m_mainNeedsMoveAside) {
        // A damaged file that could not be moved aside at load is not overwritten blindly.
        if (!MoveAside(m_file)) {
            Log::Error("[Prefs] Not saving over the damaged file " + m_file.string());
            return false;
        }
        m_mainNeedsMoveAside = false;
    }

    json values = json::object();
    bool allKeys = true;
    for (const auto& [key, value] : m_values) {
        if (!IsValidUtf8(key)) {
            // JSON keys must be text: save everything else and report this one.
            Log::Error("[Prefs] Cannot save key " + ToHex(key) + " (hex): not valid UTF-8");
            allKeys = false;
            continue;
        }
        values[key] = EncodeValue(value);
    }
    json root = {{"format", c_format}, {"version", c_version}, {"values", std::move(values)}};
    const std::string text = root.dump(1) + "\n";

    const fs::path temporary = Companion(m_file, c_temporarySuffix);
    const fs::path previous = Companion(m_file, c_previousSuffix);
    fs::path dir = m_file.parent_path();
    if (dir.empty()) dir = ".";

    SaveLock lock(Companion(m_file, c_lockSuffix));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("[Prefs] Cannot save preferences to " + temporary.string() + ": " + ErrnoText());
        return false;
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    std::string writeError = written ? "" : ErrnoText();
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = ErrnoText();
    }
    if (!written) {
        ::unlink(temporary.c_str());
        Log::Error("[Prefs] Cannot save preferences to " + temporary.string() + ": " + writeError);
        return false;
    }

    // Keep the current file as the previous version. A hard link leaves the current file in place, so a
    // complete copy stays under the main name all along; where links are not supported, rename it.
    std::error_code ec;
    if (fs::exists(m_file, ec)) {
        if (::unlink(previous.c_str()) != 0 && errno != ENOENT) {
            Log::Error("[Prefs] Cannot replace " + previous.string() + ": " + ErrnoText());
            ::unlink(temporary.c_str());
            return false;
        }
        if (::link(m_file.c_str(), previous.c_str()) != 0 &&
            ::rename(m_file.c_str(), previous.c_str()) != 0) {
            Log::Error("[Prefs] Cannot keep the previous version as " + previous.string() + ": " +
                       ErrnoText());
            ::unlink(temporary.c_str());
            return false;
        }
    }
    if (::rename(temporary.c_str(), m_file.c_str()) != 0) {
        Log::Error("[Prefs] Cannot save preferences to " + m_file.string() + ": " + ErrnoText());
        ::unlink(temporary.c_str());
        return false;
    }
    if (!FsyncDirectory(dir)) {
        Log::Error("[Prefs] Cannot flush the folder " + dir.string() +
                   " after saving preferences: " + ErrnoText());
        return false;
    }
    m_dirty = !allKeys;
    if (m_afterSave) m_afterSave();
    return allKeys;
}

}  // namespace engine
