#pragma once
// What the inventory can own: a catalogue entry with its types and price, and the stored state of an
// item (kept as an int in the save store).
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace Vosk::Inventory {

enum class InventoryItemState : int { NONE = 0, OWNED = 1, EQUIPPED = 2 };

// Buy methods ("BuyMethodIds") and the currency of this game ("CurrencyIds").
inline constexpr const char* c_buyWithCurrency = "currency";
inline constexpr const char* c_buyRewarded = "rewarded";
inline constexpr const char* c_buyFree = "free";

struct InventoryItem {
    virtual ~InventoryItem() = default;

    std::string Id;
    std::vector<std::string> Type;
    // Name of the sprite shown in lists.
    std::string Icon;
    // Name of the engine template copied to show or use the item (a car's model).
    std::string Template;
    std::string CurrencyType = c_buyWithCurrency;
    std::string Currency;
    int CurrencyAmount = 0;

    // The registered template named by `Template` in the current world, or null.
    engine::GameObject* GetTemplate() const;
};

}  // namespace Vosk::Inventory
