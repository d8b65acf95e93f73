#pragma once
// The stand-in SDKs' wire: every report a service is asked to send is appended, as one JSON object on
// one line with a UTC timestamp, to that service's outbox file (for example
// <data>/analytics/facebook.jsonl), where tools and tests can read it. Safe to use from any thread.
#include <filesystem>
#include <mutex>
#include <string>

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

private:
    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    size_t m_written = 0;
    bool m_reportedFailure = false;
};

// Current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTimestamp();

}  // namespace engine::sdk
