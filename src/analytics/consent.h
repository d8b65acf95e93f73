#pragma once
// The player's answer about data collection. Only an explicit refusal turns collection off; an
// unanswered consent counts as agreement.
namespace Tembril::Analytics {

enum class Consent : int { Unknown = 0, Disagree = 1, Agree = 2 };

inline bool CollectionAllowed(Consent consent) {
    return consent != Consent::Disagree;
}

}  // namespace Tembril::Analytics
