#pragma once
// The stand-in SDKs' wire: every report a service is asked to send is appended, as one JSON object on
// one line with a UTC timestamp, to that service's outbox file (for example
// <data>/analytics/facebook.jsonl), where tools and tests can read it. Safe to use from any thread.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::sdk {

class Outbox {
public:
    explicit Outbox(std::filesystem::path file) : m_file(std::move(file)) {}

    // Appends {"time": <UTC ISO-8601>, "kind": kind, "name": name, ...fields}. False, with a logged reason
    // (the path, never the content), when the file cannot be written.
    bool Append(const std::string& kind, const std::string& name, const nlohmann::json& fields);
    bool Append(const std::string& kind, const std::string& name);  // no fields
    const std::filesystem::path& File() const { return m_file; }
    // Lines written through this outbox.
    size_t Written() const;
    // The report lines of an outbox file. A line that is not a whole JSON object (torn when the disk
    // filled up, or damaged) is skipped and counted in `tornLines`.
    static std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file,
                                                 size_t* tornLines = nullptr);

private:
    // Appends `line` (ending in a newline) to the file, ending a torn last line first.
    bool AppendLine(const std::string& line, std::string& why);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    size_t m_written = 0;
    bool m_reportedFailure = false;
};

// Current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimestamp();

}  // namespace engine::sdk
