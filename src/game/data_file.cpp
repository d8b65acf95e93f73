/*
 * Turns members of a parsed JSON document into checked C++ values. A caller gets the document from
 * Load, then makes one typed read per field. Each read finds the member, tests its kind and range,
 * and assigns the caller's variable only once the tests it needs have passed. Rejections go
 * through Error, which counts, logs and records them and then returns, so one pass over a document
 * can report many bad fields. The lookups use find, which gives end() on a value that is not an
 * object, so there each field simply looks absent.
 */
#include "game/data_file.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "engine/storage/resources.h"

using nlohmann::json;

std::string Element(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

std::string Member(const std::string& path, const char* field) {
    return path.empty() ? std::string(field) : path + "." + field;
}

namespace {

std::string IntExpectation(const IntBounds& bounds) {
    std::string text;
    switch (bounds.Rule) {
        case IntRule::NonNegative:
            text = "expected a non-negative integer";
            break;
        case IntRule::Positive:
            text = "expected a positive integer";
            break;
        default:
            text = "expected an integer";
    }
    // INT_MAX means no declared limit, so it is left out of the message. With Positive and a Max
    // of 1000 the text reads "expected a positive integer up to 1000".
    if (bounds.Max != INT_MAX) text += " up to " + std::to_string(bounds.Max);
    return text;
}

std::string FloatExpectation(const FloatBounds& bounds) {
    std::string text;
    switch (bounds.Rule) {
        case FloatRule::NonNegative:
            text = "expected a non-negative number";
            break;
        case FloatRule::Positive:
            text = "expected a positive number";
            break;
        default:
            text = "expected a number";
    }
    if (bounds.Max != FLT_MAX) {
        // A stream prints 100.0f as "100", where std::to_string would give "100.000000".
        std::ostringstream max;
        max << bounds.Max;
        text += " up to " + max.str();
    }
    return text;
}

// Writes `out` only on success, which the callers rely on to keep their defaults. The test is on
// the JSON kind, so 3.0 is refused even though it is whole. With Positive and a Max of 1000, 0 and
// 1001 fail and 1000 passes.
bool IntFits(const json& value, const IntBounds& bounds, int& out) {
    if (!value.is_number_integer()) return false;
    // Huge unsigned values do not fit a long long; they are out of every range.
    if (value.is_number_unsigned() &&
        value.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX))
        return false;
    // The value now fits a long long, so the range tests run in 64 bits, and whatever passes them
    // fits the int cast below.
    const long long v = value.get<long long>();
    if (v < INT32_MIN || v > bounds.Max) return false;
    if (bounds.Rule == IntRule::NonNegative && v < 0) return false;
    if (bounds.Rule == IntRule::Positive && v <= 0) return false;
    out = static_cast<int>(v);
    return true;
}

// Integers are accepted too, since is_number covers both kinds. As in IntFits, `out` is written
// only on success.
bool FloatFits(const json& value, const FloatBounds& bounds, float& out) {
    if (!value.is_number()) return false;
    // Finite after the cast: 1e39 is a finite double but an infinite float.
    const float v = static_cast<float>(value.get<double>());
    if (!std::isfinite(v) || v > bounds.Max || v < -FLT_MAX) return false;
    if (bounds.Rule == FloatRule::NonNegative && v < 0) return false;
    // The test runs on the converted float, so a positive double too small for a float, such as
    // 1e-50, has become 0 and is refused here.
    if (bounds.Rule == FloatRule::Positive && v <= 0) return false;
    out = v;
    return true;
}

}  // namespace

// Failures here are logged directly instead of through Error, so they do not raise ErrorCount; a
// caller has to test the returned optional. Without a current World there are no resources to
// record a content error in, so that case is only logged.
std::optional<json> DataReader::Load() const {
    engine::World* world = engine::World::Current();
    if (!world) {
        engine::Log::Error(m_file + ": no world to load it from");
        return std::nullopt;
    }
    auto data = world->GetResources().LoadData(m_file);
    if (!data) {
        engine::Log::Error(m_file + ": missing or not valid JSON");
        world->GetResources().ReportContentError(m_file + ": missing or not valid JSON");
    }
    return data;
}

// An empty path stands for the whole document and drops the middle part of the message. The
// complaint is counted and logged even when there is no current World to record it in.
void DataReader::Error(const std::string& path, const std::string& message) {
    ++m_errors;
    const std::string text = m_file + ": " + (path.empty() ? "" : path + ": ") + message;
    engine::Log::Error(text);
    if (engine::World* world = engine::World::Current()) world->GetResources().ReportContentError(text);
}

// An explicit JSON null counts as present, so it is reported as a wrong value even for an optional
// field. `out` can be passed straight to IntFits because that leaves it alone on failure.
bool DataReader::Int(const json& object, const std::string& path, const char* field, int& out, IntBounds rule,
                     bool required) {
    const std::string at = Member(path, field);
    auto it = object.find(field);
    if (it == object.end()) {
        if (required) Error(at, "missing; " + IntExpectation(rule));
        return false;
    }
    if (!IntFits(*it, rule, out)) {
        Error(at, IntExpectation(rule));
        return false;
    }
    return true;
}

bool DataReader::Float(const json& object, const std::string& path, const char* field, float& out,
                       FloatBounds rule, bool required) {
    const std::string at = Member(path, field);
    auto it = object.find(field);
    if (it == object.end()) {
        if (required) Error(at, "missing; " + FloatExpectation(rule));
        return false;
    }
    if (!FloatFits(*it, rule, out)) {
        Error(at, FloatExpectation(rule));
        return false;
    }
    return true;
}

// Only JSON true and false pass; 0, 1 and "true" are reported.
bool DataReader::Bool(const json& object, const std::string& path, const char* field, bool& out) {
    auto it = object.find(field);
    if (it == object.end()) return false;
    if (!it->is_boolean()) {
        Error(Member(path, field), "expected true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool DataReader::String(const json& object, const std::string& path, const char* field, std::string& out,
                        bool required) {
    const std::string at = Member(path, field);
    auto it = object.find(field);
    if (it == object.end()) {
        if (required) Error(at, "missing; expected a non-empty string");
        return false;
    }
    // The kind must be tested first, because get_ref throws when the value is not a string.
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        Error(at, "expected a non-empty string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// The result replaces `out` instead of adding to it, and true means that a list was present, not
// that each element was good. For ["a", "", 3] two errors are reported, `out` becomes {"a"} and
// the call returns true.
bool DataReader::StringList(const json& object, const std::string& path, const char* field,
                            std::vector<std::string>& out) {
    const std::string at = Member(path, field);
    auto it = object.find(field);
    if (it == object.end()) return false;
    if (!it->is_array()) {
        Error(at, "expected a list of strings");
        return false;
    }
    std::vector<std::string> values;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& v = (*it)[i];
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
            Error(Element(at, i), "expected a non-empty string");
            continue;
        }
        values.push_back(v.get<std::string>());
    }
    out = std::move(values);
    return true;
}

namespace {
// The two ends of a range written {"min": a, "max": b} or [a, b]; null when neither form.
std::pair<const json*, const json*> RangeEnds(const json& value) {
    // The returned pointers refer into `value`, so they last only as long as the document does.
    if (value.is_array() && value.size() == 2) return {&value[0], &value[1]};
    // Both names are checked before the const operator[] below, which must not be used with an
    // absent key. The size test refuses an object that carries a third member.
    if (value.is_object() && value.contains("min") && value.contains("max") && value.size() == 2)
        return {&value["min"], &value["max"]};
    return {nullptr, nullptr};
}
}  // namespace

// The definition can stay in this source file because its two users, IntRange and FloatRange, are
// here as well. Both ends are read into locals, so a range with one bad end changes neither `min`
// nor `max`.
template <typename T, typename Fits>
bool DataReader::Range(const json& object, const std::string& path, const char* field, T& min, T& max,
                       Fits fits, const char* expectation) {
    const std::string at = Member(path, field);
    auto it = object.find(field);
    if (it == object.end()) return false;
    auto [lo, hi] = RangeEnds(*it);
    T a{}, b{};
    // RangeEnds returns two pointers or two nulls, so testing `lo` covers `hi`.
    if (!lo || !fits(*lo, a) || !fits(*hi, b)) {
        Error(at, std::string("expected {\"min\": a, \"max\": b}; ") + expectation);
        return false;
    }
    // Equal ends are allowed: [5, 5] is a range of one value.
    if (a > b) {
        Error(at, "min is greater than max");
        return false;
    }
    min = a;
    max = b;
    return true;
}

bool DataReader::IntRange(const json& object, const std::string& path, const char* field, int& min, int& max,
                          IntBounds rule) {
    // The temporary string behind c_str() lives until the end of this full expression, so it
    // outlasts the call to Range.
    return Range(
        object, path, field, min, max, [rule](const json& v, int& out) { return IntFits(v, rule, out); },
        IntExpectation(rule).c_str());
}

bool DataReader::FloatRange(const json& object, const std::string& path, const char* field, float& min,
                            float& max, FloatBounds rule) {
    return Range(
        object, path, field, min, max, [rule](const json& v, float& out) { return FloatFits(v, rule, out); },
        FloatExpectation(rule).c_str());
}

bool DataReader::Vector(const json& object, const std::string& path, const char* field, engine::Vector3& out,
                        FloatBounds rule) {
    auto it = object.find(field);
    if (it == object.end()) return false;
    // Components are collected here so that a bad third number does not leave `out` half changed.
    engine::Vector3 read(0.0f);
    bool ok = it->is_array() && it->size() == 3;
    for (int i = 0; ok && i < 3; ++i)
        ok = FloatFits((*it)[i], rule, read[i]);
    if (!ok) {
        // substr(9) cuts the leading "expected " from the text, so "expected a positive number"
        // continues this sentence as "a positive number". It depends on FloatExpectation starting
        // each text with that word.
        Error(Member(path, field),
              "expected three numbers [x, y, z]; each " + FloatExpectation(rule).substr(9));
        return false;
    }
    out = read;
    return true;
}

// Takes the colour value itself, not an object and a field name, so it also works for list
// elements. A string that FromHex refuses, a list of the wrong length and a channel out of range
// all fall through to the one error at the end.
bool DataReader::ColorValue(const json& value, const std::string& path, engine::Color& out) {
    if (value.is_string()) {
        engine::Color c;
        if (engine::Color::FromHex(value.get<std::string>(), c)) {
            out = c;
            return true;
        }
    } else if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // Alpha starts at 1, so a three-channel colour is opaque.
        float channels[4] = {0, 0, 0, 1};
        bool ok = true;
        for (size_t i = 0; i < value.size() && ok; ++i)
            ok = FloatFits(value[i], FloatBounds(FloatRule::NonNegative, 1.0f), channels[i]);
        if (ok) {
            out = engine::Color(channels[0], channels[1], channels[2], channels[3]);
            return true;
        }
    }
    Error(path, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] with channels in 0..1");
    return false;
}

// `object` must be a JSON object, since key() throws on an array's iterator. Unknown members are
// only reported; nothing is removed.
void DataReader::UnknownFields(const json& object, const std::string& path,
                               std::initializer_list<const char*> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (const char* name : known)
            found = found || it.key() == name;
        if (!found) Error(Member(path, it.key().c_str()), "unknown field");
    }
}

// The result points into `root`, so the caller must keep the document alive while using it.
// Absence is an error here, unlike in the optional reads.
const json* DataReader::Array(const json& root, const char* field) {
    if (!root.is_object()) {
        Error("", "expected an object at the top level");
        return nullptr;
    }
    auto it = root.find(field);
    if (it == root.end() || !it->is_array()) {
        Error(field, "expected a list");
        return nullptr;
    }
    return &*it;
}
