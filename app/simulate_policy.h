#pragma once
// How a simulated player spends coins in the garage between rounds. The shopper acts only through the
// garage's own buttons (arrows, buy, the stat bars' upgrade buttons) and leaves the garage showing the car
// it wants to drive, so that the play button equips that one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MatchRunner;

namespace derby::app {

enum class SpendingPolicy { None, CheapestUpgrade, SaveForNextCar, Balanced };

// The policy's command-line name ("none", "cheapest-upgrade", "save-for-next-car", "balanced").
std::string_view PolicyName(SpendingPolicy policy);
std::optional<SpendingPolicy> ParsePolicy(std::string_view name);
// Every policy, in the order above.
std::vector<SpendingPolicy> AllPolicies();

// One visit's purchases, as "car_city" for a car and "car_rally/speed/3" for an upgrade (car, stat, the
// level bought).
class GarageShopper {
public:
    GarageShopper(MatchRunner& runner, SpendingPolicy policy) : m_runner(runner), m_policy(policy) {}
    // In the garage: buys what the policy wants, then shows the car to drive. Returns what was bought.
    std::vector<std::string> Visit();

private:
    bool ShowCar(const std::string& id);
    MatchRunner& m_runner;
    SpendingPolicy m_policy;
};

}  // namespace derby::app
