#pragma once
// What the game's and the simulator's command-line parsers share: reading whole numbers and saying what
// was wrong with one.
#include <optional>
#include <string>
#include <string_view>

namespace derby::app {

// Whole-string decimal in [0, max]; no sign, no blanks, no trailing characters.
std::optional<long long> ParseCount(std::string_view text, long long max);

// "<option> expects <what> from <min> to <max>, got '<text>'".
std::string CountError(std::string_view option, const char* what, long long min, long long max,
                       std::string_view text);

}  // namespace derby::app
