/*
 * Keeps typed values in a map and a dirty flag that tells the destructor whether a save is due.
 * Construction loads the file at once, and the getters and setters then touch only memory until
 * Save() runs.
 */
#include "engine/storage/prefs.h"

namespace engine {

Prefs::Prefs(std::filesystem::path file) : m_file(std::move(file)) {
    Load();
}

Prefs::~Prefs() {
    if (m_dirty && !m_file.empty()) Save();
}

void Prefs::DeleteKey(const std::string& key) {
    // Removing an absent key changes nothing, and |= keeps an earlier unsaved change marked.
    m_dirty |= m_values.erase(key) != 0;
}

void Prefs::DeleteAll() {
    m_dirty |= !m_values.empty();
    m_values.clear();
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // No conversion between types: a key holding 2.0f gives the default here, not 2.
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void Prefs::SetInt(const std::string& key, int value) {
    // Replaces the old value whatever its type, so a float key becomes an int.
    m_values[key] = value;
    m_dirty = true;
}

void Prefs::SetFloat(const std::string& key, float value) {
    m_values[key] = value;
    m_dirty = true;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    m_values[key] = value;
    m_dirty = true;
}

// File persistence lives in prefs_file.cpp.

}  // namespace engine
