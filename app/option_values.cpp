/*
 * Accumulates decimal digits under a caller's upper limit and words the message for a rejected
 * value.
 */
#include "app/option_values.h"

namespace derby::app {

std::optional<long long> ParseCount(std::string_view text, long long max) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit so value stays small; max must leave room for one more digit in
        // a long long. Leading zeros pass: "007" is 7.
        if (value > max) return std::nullopt;
    }
    return value;
}

std::string CountError(std::string_view option, const char* what, long long min, long long max,
                       std::string_view text) {
    return std::string(option) + " expects " + what + " from " + std::to_string(min) + " to " +
           std::to_string(max) + ", got '" + std::string(text) + "'";
}

}  // namespace derby::app
