#pragma once
// Validating reads of the game's JSON data assets (content/data/*.json). Every complaint names the file
// and the field ("levels.json: levels[3].OpponentsCount: expected a positive integer") and is logged as
// an error; a bad or absent value leaves the caller's default in place, so nothing authored elsewhere in
// the file is lost.
#include <cfloat>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/color.h"
#include "engine/base/math.h"

enum class IntRule { Any, NonNegative, Positive };
enum class FloatRule { Any, NonNegative, Positive };

// The range a field declares: the rule gives the lower end, `Max` the upper end (inclusive). A plain rule
// converts to bounds with no upper end but the type's own.
struct IntBounds {
    IntBounds(IntRule rule = IntRule::Any, int max = INT_MAX) : Rule(rule), Max(max) {}
    IntRule Rule;
    int Max;
};
struct FloatBounds {
    FloatBounds(FloatRule rule = FloatRule::Any, float max = FLT_MAX) : Rule(rule), Max(max) {}
    FloatRule Rule;
    float Max;
};

class DataReader {
public:
    explicit DataReader(std::string file) : m_file(std::move(file)) {}

    const std::string& File() const { return m_file; }
    // Loads data/<file> through the current World's resources; nothing (and an error logged and recorded)
    // when the file is missing or is not valid JSON.
    std::optional<nlohmann::json> Load() const;

    // Logs "<file>: <path>: <message>", counts it and records it as a content error of the current
    // World's resources (the executable will not play with any).
    void Error(const std::string& path, const std::string& message);
    int ErrorCount() const { return m_errors; }

    // A field of `object` (at `path`). Absent fields keep `out` untouched and say nothing unless
    // `required`; present fields of the wrong kind or range are reported and keep `out` untouched.
    // Each returns true when `out` was set from the file.
    // Numbers must be within `bounds`; a float must also be finite once it is a float (1e39 is not).
    bool Int(const nlohmann::json& object, const std::string& path, const char* field, int& out,
             IntBounds bounds = {}, bool required = false);
    bool Float(const nlohmann::json& object, const std::string& path, const char* field, float& out,
               FloatBounds bounds = {}, bool required = false);
    bool Bool(const nlohmann::json& object, const std::string& path, const char* field, bool& out);
    bool String(const nlohmann::json& object, const std::string& path, const char* field, std::string& out,
                bool required = false);
    // A list of non-empty strings; bad elements are reported and dropped, the others kept.
    bool StringList(const nlohmann::json& object, const std::string& path, const char* field,
                    std::vector<std::string>& out);
    // A range written {"min": a, "max": b} or [a, b], with min <= max.
    bool IntRange(const nlohmann::json& object, const std::string& path, const char* field, int& min,
                  int& max, IntBounds bounds = {});
    bool FloatRange(const nlohmann::json& object, const std::string& path, const char* field, float& min,
                    float& max, FloatBounds bounds = {});
    // Three numbers [x, y, z], each within `bounds`.
    bool Vector(const nlohmann::json& object, const std::string& path, const char* field,
                engine::Vector3& out, FloatBounds bounds = {});
    // A colour written "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels in 0..1.
    bool ColorValue(const nlohmann::json& value, const std::string& path, engine::Color& out);

    // Reports every member of `object` whose name is not in `known` (a likely misspelt field).
    void UnknownFields(const nlohmann::json& object, const std::string& path,
                       std::initializer_list<const char*> known);
    // The array `field` of the root object, or nothing (reported) when it is absent or not an array.
    const nlohmann::json* Array(const nlohmann::json& root, const char* field);

private:
    // Shared by IntRange and FloatRange: `fits` reads one end, `expectation` describes a valid one.
    template <typename T, typename Fits>
    bool Range(const nlohmann::json& object, const std::string& path, const char* field, T& min, T& max,
               Fits fits, const char* expectation);

    std::string m_file;
    int m_errors = 0;
};

// "levels[3]" style element paths, and "a.b" member paths ("" + "x" gives "x").
std::string Element(const std::string& path, size_t index);
std::string Member(const std::string& path, const char* field);
