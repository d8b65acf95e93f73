// On-disk side of Prefs: the JSON format, the atomic save with its previous version, and the recovery
// from a damaged file (see prefs.h for the layout and the order of the steps).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/prefs.h"

#include "engine/storage/atomic_file.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* c_format = "derby-prefs";
constexpr int c_version = 1;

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

// The whole text of `path` when it is a regular file of at most c_maxFileBytes; nothing, with the reason,
// otherwise. Opened without blocking, so a FIFO or a device planted under the name is never waited on or
// read without end.
std::optional<std::string> ReadRegularFile(const fs::path& path, bool& missing, std::string& why) {
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        struct stat link {};
        if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0) {
            missing = true;
            return std::nullopt;
        }
        why = "cannot be opened: " + ErrnoText();
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0) {
        why = "cannot be examined: " + ErrnoText();
    } else if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
    } else if (info.st_size > static_cast<off_t>(Prefs::c_maxFileBytes)) {
        why = "larger than " + std::to_string(Prefs::c_maxFileBytes) + " bytes";
    } else {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = "cannot be read: " + ErrnoText();
                break;
            }
            if (n == 0) {
                text = std::move(bytes);
                break;
            }
            bytes.append(buffer, static_cast<size_t>(n));
            // The file grew while being read: treat it like an oversized one.
            if (bytes.size() > Prefs::c_maxFileBytes) {
                why = "larger than " + std::to_string(Prefs::c_maxFileBytes) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

ReadResult ParseStore(const std::string& text, std::map<std::string, Prefs::Value>& values,
                      std::string& why) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        why = text.empty() ? "empty file" : "not valid JSON (truncated or damaged)";
        return ReadResult::Damaged;
    }
    if (!root.is_object()) {
        why = "not a preferences file";
        return ReadResult::Damaged;
    }
    auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get_ref<const std::string&>() != c_format) {
        why = "not a preferences file";
        return ReadResult::Damaged;
    }
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int64_t>() != c_version) {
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

ReadResult ReadStore(const fs::path& path, std::map<std::string, Prefs::Value>& values, std::string& why) {
    bool missing = false;
    std::optional<std::string> text = ReadRegularFile(path, missing, why);
    if (missing) return ReadResult::Missing;
    if (!text) return ReadResult::Damaged;
    try {
        return ParseStore(*text, values, why);
    } catch (const json::exception& error) {
        // Every access above is checked; this only keeps an unforeseen shape from ending the game.
        why = std::string("unreadable: ") + error.what();
        return ReadResult::Damaged;
    }
}

// The number of a damaged copy's name: <file>.damaged is 0, <file>.damaged.N is N; nothing for other names.
std::optional<long long> DamagedCopyNumber(const std::string& name, const std::string& base) {
    if (name == base) return 0;
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return std::nullopt;
    long long n = 0;
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 1'000'000'000'000LL) return std::nullopt;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Moves `from` to `to` unless something is there already (false with errno set, the file left as it was).
bool RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return false;  // EINVAL: a file system without the flag
#endif
    // Without the kernel's check (another file system, or the browser's): look, then move.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Renames a damaged file to <file>.damaged.N, N one above the newest copy there (<file>.damaged when there
// is none), then deletes all but the newest c_keptDamagedCopies copies, so that a file damaged again and
// again can never fill the folder nor block the move.
std::optional<fs::path> MoveAside(const fs::path& path) {
    const fs::path first = Prefs::Companion(path, Prefs::c_damagedSuffix);
    const std::string base = first.filename().string();
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::vector<long long> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (auto n = DamagedCopyNumber(it->path().filename().string(), base)) numbers.push_back(*n);
    }
    const auto copyName = [&](long long n) {
        return n == 0 ? first
                      : Prefs::Companion(
                            path, (std::string(Prefs::c_damagedSuffix) + "." + std::to_string(n)).c_str());
    };
    long long next = 0;
    if (!numbers.empty()) next = *std::max_element(numbers.begin(), numbers.end()) + 1;
    fs::path target = copyName(next);
    // Another copy of the game could take the name in between: never replace what is there.
    if (!RenameWithoutReplacing(path, target)) {
        Log::Error("[Prefs] Cannot move the damaged file " + path.string() + " aside: " + ErrnoText());
        return std::nullopt;
    }
    numbers.push_back(next);
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    for (size_t i = Prefs::c_keptDamagedCopies; i < numbers.size(); ++i)
        ::unlink(copyName(numbers[i]).c_str());
    return target;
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
        // O_NOFOLLOW: a link planted under the lock's name must not make the game create or open a file
        // elsewhere.
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            // An unwritable folder makes the save itself fail and say why; a link planted here only
            // costs the lock (the data folder's lock still keeps a second game out).
            Log::Warning("[Prefs] Cannot open the lock " + path.string() + ": " + ErrnoText());
            return;
        }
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

// The file's text for `values`. A key that is not valid UTF-8 cannot be a JSON key: it is left out and
// reported, and `allKeys` (when given) becomes false.
std::string Serialize(const std::map<std::string, Prefs::Value>& values, bool* allKeys = nullptr) {
    json members = json::object();
    for (const auto& [key, value] : values) {
        if (!IsValidUtf8(key)) {
            Log::Error("[Prefs] Cannot save key " + ToHex(key) + " (hex): not valid UTF-8");
            if (allKeys) *allKeys = false;
            continue;
        }
        members[key] = EncodeValue(value);
    }
    json root = {{"format", c_format}, {"version", c_version}, {"values", std::move(members)}};
    return root.dump(1) + "\n";
}

// Writes `text` to a new file at `path` and flushes it to the disk. A stale file (or a link planted under
// the name) is removed first, and the file is created exclusively without following links, so the
// bytes can only ever land in a fresh file inside the folder. On failure nothing is left at `path`.
bool WriteNewFile(const fs::path& path, const std::string& text, std::string& why) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        why = "cannot remove the stale file: " + ErrnoText();
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = ErrnoText();
        return false;
    }
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!written) why = ErrnoText();
    if (::close(fd) != 0 && written) {
        written = false;
        why = ErrnoText();
    }
    if (!written) ::unlink(path.c_str());
    return written;
}

}  // namespace

std::filesystem::path Prefs::Companion(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

void Prefs::Load() {
    m_values.clear();
    m_previousValues.clear();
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
        // The version before, for entries of the main file that turn out to hold the wrong type. A damaged
        // previous version is simply not consulted: the next save replaces it.
        std::string previousWhy;
        if (ReadStore(Companion(m_file, c_previousSuffix), m_previousValues, previousWhy) != ReadResult::Ok)
            m_previousValues.clear();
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

const Prefs::Value* Prefs::PreviousValue(const std::string& key) const {
    auto it = m_previousValues.find(key);
    return it == m_previousValues.end() ? nullptr : &it->second;
}

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes, std::string& why) {
    const fs::path temporary = Prefs::Companion(file, Prefs::c_temporarySuffix);
    if (!WriteNewFile(temporary, bytes, why)) return false;
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        why = ErrnoText();
        ::unlink(temporary.c_str());
        return false;
    }
    fs::path dir = file.parent_path();
    FsyncDirectory(dir.empty() ? fs::path(".") : dir);
    return true;
}

bool Prefs::SaveCopy(const std::filesystem::path& target) const {
    std::string why;
    if (!WriteFileAtomically(target, Serialize(m_values), why)) {
        Log::Error("[Prefs] Cannot write the copy " + target.string() + ": " + why);
        return false;
    }
    return true;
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

    bool allKeys = true;
    const std::string text = Serialize(m_values, &allKeys);

    const fs::path temporary = Companion(m_file, c_temporarySuffix);
    const fs::path previous = Companion(m_file, c_previousSuffix);
    fs::path dir = m_file.parent_path();
    if (dir.empty()) dir = ".";

    SaveLock lock(Companion(m_file, c_lockSuffix));
    std::string writeError;
    if (!WriteNewFile(temporary, text, writeError)) {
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
