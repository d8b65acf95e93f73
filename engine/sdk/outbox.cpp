#include "engine/sdk/outbox.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/scene/log.h"

namespace engine::sdk {

std::string UtcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

bool Outbox::Append(const std::string& kind, const std::string& name) {
    return Append(kind, name, nlohmann::json::object());
}

bool Outbox::Append(const std::string& kind, const std::string& name, const nlohmann::json& fields) {
    nlohmann::json line = {{"time", UtcTimestamp()}, {"kind", kind}, {"name", name}};
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    }
    const std::string text = line.dump() + "\n";

    std::lock_guard lock(m_mutex);
    std::error_code error;
    if (m_file.has_parent_path()) std::filesystem::create_directories(m_file.parent_path(), error);
    std::ofstream out(m_file, std::ios::app | std::ios::binary);
    if (out) out << text << std::flush;
    if (!out) {
        if (!m_reportedFailure) Log::Error("[Analytics] Could not write the outbox " + m_file.string());
        m_reportedFailure = true;
        return false;
    }
    ++m_written;
    return true;
}

size_t Outbox::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

}  // namespace engine::sdk
