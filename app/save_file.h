#pragma once
// Reads and writes the preferences as one JSON object (key -> int | float | string) for the executable.
// Writing is atomic: a temporary file beside the save is flushed and renamed over it, and the previous
// save is kept as "<file>.bak". A damaged save is reported, moved aside as "<file>.damaged" (never
// overwritten) and the backup, or an empty store, is used instead.
#include <unistd.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/scene/log.h"
#include "engine/storage/prefs.h"

namespace derby::app {

namespace detail {

// False when the file exists but is not a save; `found` tells whether there was a file at all.
inline bool ReadSaveInto(const std::filesystem::path& file, engine::Prefs& prefs, bool& found) {
    found = false;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    found = true;
    // A save that exists but cannot be read is treated like a damaged one: set aside, never overwritten.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    engine::Prefs loaded;
    for (const auto& [key, value] : json.items()) {
        if (value.is_number_integer()) {
            const long long number = value.get<long long>();
            if (number < INT_MIN || number > INT_MAX) return false;
            loaded.SetInt(key, static_cast<int>(number));
        } else if (value.is_number_float()) {
            loaded.SetFloat(key, value.get<float>());
        } else if (value.is_string()) {
            loaded.SetString(key, value.get<std::string>());
        } else {
            return false;
        }
    }
    prefs.DeleteAll();
    for (const auto& [key, value] : loaded.Values()) {
        if (const int* i = std::get_if<int>(&value))
            prefs.SetInt(key, *i);
        else if (const float* f = std::get_if<float>(&value))
            prefs.SetFloat(key, *f);
        else
            prefs.SetString(key, std::get<std::string>(value));
    }
    return true;
}

}  // namespace detail

// Fills `prefs` from `file`. A missing file leaves an empty store (first launch).
inline void LoadSaveFile(const std::filesystem::path& file, engine::Prefs& prefs) {
    bool found = false;
    if (detail::ReadSaveInto(file, prefs, found)) return;
    std::error_code ec;
    std::filesystem::path aside = file;
    aside += ".damaged";
    std::filesystem::rename(file, aside, ec);
    engine::Log::Error("Save file " + file.string() + " is damaged; kept as " + aside.string());
    std::filesystem::path backup = file;
    backup += ".bak";
    prefs.DeleteAll();
    if (detail::ReadSaveInto(backup, prefs, found) && found) {
        engine::Log::Warning("Using the previous save " + backup.string());
    } else {
        prefs.DeleteAll();
    }
}

// Writes `prefs` to `file` atomically. False, with a logged reason, when it fails.
inline bool WriteSaveFile(const std::filesystem::path& file, const engine::Prefs& prefs) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : prefs.Values()) {
        // JSON has no NaN or infinity; such a value would make the whole file unreadable.
        if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f)) {
            engine::Log::Warning("Save key '" + key + "' holds a non-finite number; not saved");
            continue;
        }
        std::visit([&](const auto& v) { json[key] = v; }, value);
    }
    const std::string text = json.dump(2) + "\n";
    std::filesystem::path temp = file;
    temp += ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        engine::Log::Error("Cannot write the save file " + temp.string());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() &&
                         std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        engine::Log::Error("Cannot write the save file " + temp.string());
        return false;
    }
    if (std::filesystem::exists(file, ec)) {
        std::filesystem::path backup = file;
        backup += ".bak";
        std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        engine::Log::Error("Cannot replace the save file " + file.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace derby::app
