/*
 * Keeps records as JSON objects, one per line, in a file that is only appended to. Append builds
 * the line, then takes m_mutex for the write, the failure flag and the counter, so threads sharing
 * an outbox take turns. AppendLine does the file work and opens the file anew for each record.
 * ReadLines is the counterpart that reads such a file back and tolerates damaged lines.
 */
#include "engine/sdk/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/storage/own_folder.h"

namespace engine::sdk {

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // gmtime_r fills a local struct, unlike gmtime with its shared buffer. That matters because
    // Append takes the time before it locks m_mutex.
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

bool Outbox::Append(const std::string& kind, const std::string& name) {
    return Append(kind, name, nlohmann::json::object());
}

// Called with m_mutex held. On failure `why` receives the reason for the caller's log message.
bool Outbox::AppendLine(const std::string& line, std::string& why) {
    if (m_file.has_parent_path() && !EnsureOwnFolder(m_file.parent_path(), why)) {
        why = "its folder " + why;
        return false;
    }
    // Never through a link: a planted link must not make the game append to a file elsewhere.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // A line cut short earlier (the disk was full) is ended first, so that it stays one torn line that
    // readers skip instead of being glued to this one.
    std::string text;
    struct stat info {};
    // Starts as a newline so that an empty file, or one whose last byte cannot be read, gets no
    // extra line break. If the file ends in {"ti the last byte is i, and the new text starts with
    // a newline.
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        // The descriptor above is write-only, so reading the last byte needs a second one.
        const int reader = ::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (reader >= 0) {
            if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
            ::close(reader);
        }
    }
    if (last != '\n') text = "\n";
    text += line;
    // One write with O_APPEND: lines of other writers never interleave inside this one.
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as a failure, otherwise the loop could spin forever. After a
        // short write it goes on from `done`: with 60 of 100 bytes written, the next call offers
        // the remaining 40.
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing written";
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

// A file that cannot be opened gives no lines and a torn count of 0. The count is stored, not
// added, and the pointer may be null.
std::vector<nlohmann::json> Outbox::ReadLines(const std::filesystem::path& file, size_t* tornLines) {
    std::vector<nlohmann::json> lines;
    size_t torn = 0;
    std::ifstream in(file, std::ios::binary);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty()) continue;
        // With exceptions turned off, bad JSON comes back as a discarded value. Valid JSON that is
        // not an object, such as 42, is counted as torn too.
        nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) {
            ++torn;
            continue;
        }
        lines.push_back(std::move(line));
    }
    if (tornLines) *tornLines = torn;
    return lines;
}

bool Outbox::Append(const std::string& kind, const std::string& name, const nlohmann::json& fields) {
    nlohmann::json line = {{"time", UtcTimestamp()}, {"kind", kind}, {"name", name}};
    if (fields.is_object()) {
        // Fields are copied last, so one named time, kind or name replaces the standard value.
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    }
    // dump() without an indent gives a single line and escapes line breaks inside strings, which
    // keeps one record per line.
    const std::string text = line.dump() + "\n";

    std::lock_guard lock(m_mutex);
    std::string why;
    if (!AppendLine(text, why)) {
        // Only the first failure is logged for the life of this object; later ones show in the
        // return value alone.
        if (!m_reportedFailure)
            Log::Error("[Analytics] Could not write the outbox " + m_file.string() + ": " + why);
        m_reportedFailure = true;
        return false;
    }
    ++m_written;
    return true;
}

// Counts whole lines written through this object, not the lines in the file. The lock is needed
// because another thread may be appending.
size_t Outbox::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

}  // namespace engine::sdk
