/*
 * Passes each message to the registered captures and then, if allowed, to stderr. One shared state
 * keeps the capture list and the echo threshold behind a mutex; captures join the list on
 * construction and leave it on destruction. Each capture guards its entries with its own mutex,
 * which a write takes while holding the shared one. Keep that order: logging while holding a
 * capture's mutex could deadlock.
 */
#include "engine/base/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    LogLevel echoLevel = LogLevel::Info;
};

// Built on first use, so logging and captures work even from static initialisers in other source
// files.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Relies on LogLevel being declared in rising severity. The threshold affects only stderr;
    // captures get the message regardless.
    bool echo = level >= state.echoLevel;
    for (LogCapture* capture : state.captures) {
        capture->Add(level, message);
        // One capture with echo off silences stderr for everyone while it lives.
        echo = echo && capture->m_echo;
    }
    if (echo) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
                     message.data());
    }
}

void Log::SetEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().echoLevel = level;
}

LogCapture::LogCapture(bool echo) : m_echo(echo) {
    std::lock_guard lock(State().mutex);
    State().captures.push_back(this);
}

// Taking the shared lock waits for a write in progress, so no writer still uses this pointer when
// the members are destroyed.
LogCapture::~LogCapture() {
    std::lock_guard lock(State().mutex);
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

void LogCapture::Add(LogLevel level, std::string_view message) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({level, std::string(message)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// An empty text matches any recorded message, but still gives false when there are none.
bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const LogEntry& e) { return e.Message.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const LogEntry& e) {
        return e.Level == level && e.Message.find(text) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(m_mutex);
    return std::count_if(m_entries.begin(), m_entries.end(),
                         [&](const LogEntry& e) { return e.Level == level; });
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace engine
