#pragma once
// Engine log: three levels to stderr, plus captures that tests (or tools) install to read what was said.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel Level;
    std::string Message;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // Writes to stderr (unless a capture silences it) and to every live capture. Thread-safe.
    static void Write(LogLevel level, std::string_view message);
    // Messages below this level are not echoed to stderr (captures still see everything).
    static void SetEchoLevel(LogLevel level);
};

// Records every message written while it lives (RAII). With echo off, stderr stays quiet meanwhile.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some message of the level (any level when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    friend class Log;
    void Add(LogLevel level, std::string_view message);
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    bool m_echo;
};

}  // namespace engine
