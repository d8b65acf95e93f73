#pragma once
// Knows every item the game can own (the catalogue), each item's state, the currencies owned and a
// temporary purse of currency earned during a match. States and currencies live in the save store under
// "ItemState" + item id and "Currency" + currency id; the temporary purse lives in memory only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/singleton_mb.h"
#include "engine/scene/event.h"
#include "game/inventory_item.h"

namespace Vosk::Inventory {

class InventoryManager : public engine::ComponentOf<InventoryManager, Core::SingletonMB<InventoryManager>> {
public:
    using ItemPtr = std::shared_ptr<InventoryItem>;
    using ItemList = std::vector<ItemPtr>;

    // Catalogue files read when the component is created and no catalogue was set before (data/<file>).
    std::string m_carsFile = "cars.json";
    std::string m_palettesFile = "palettes.json";

    // (currency id, new value) after a stored amount changes.
    engine::Event<const std::string&, int> OnCurrencyChanged;
    // (currency id, new value) after a temporary amount changes.
    engine::Event<const std::string&, int> OnTempCurrencyChanged;
    // After an item is bought, equipped or (with refresh) unequipped.
    engine::Event<> OnInventoryItemChanged;

    // The catalogue in authored order; the queries below keep this order.
    const ItemList& InventoryItems() const { return m_inventoryItems; }
    void SetInventoryItems(ItemList items) { m_inventoryItems = std::move(items); }

    int GetCurrency(const std::string& id);
    // Stores any amount (negative included), then raises OnCurrencyChanged.
    void SetCurrency(const std::string& id, int value);
    void AddCurrency(const std::string& id, int value);

    int GetTempCurrency(const std::string& id) const;
    void SetTempCurrency(const std::string& id, int value);
    void AddTempCurrency(const std::string& id, int value);
    // Adds the temporary amount to the stored one; the temporary amount is left as it was.
    void CreditTempCurrency(const std::string& id);
    // The same for every currency in the temporary purse, in id order.
    void CreditTempCurrency();

    InventoryItemState GetItemState(const std::string& id);
    // Stores the state; raises nothing.
    void SetItemState(const std::string& id, InventoryItemState state);

    // The first catalogue item with this id, or null.
    ItemPtr GetItem(const std::string& id) const;
    // False (logged) for an unknown id; true for items not sold for currency; otherwise whether the owned
    // amount covers the price. Ownership is not looked at.
    bool CanBuyItem(const std::string& id);
    // Turns a NONE item into OWNED, paying its price unless `free`. False with no change when the item is
    // unknown (logged), already owned, not sold for currency (and not free) or too dear.
    bool BuyItem(const std::string& id, bool free = false);

    ItemList GetItems(const std::string& type, std::optional<InventoryItemState> state = std::nullopt);
    ItemList GetItems(const std::vector<std::string>& types,
                      std::optional<InventoryItemState> state = std::nullopt);
    ItemList GetItems(std::optional<InventoryItemState> state = std::nullopt);
    static bool HasType(const InventoryItem* item, const std::string& type);
    static bool HasType(const InventoryItem* item, const std::vector<std::string>& types);

    // Equips an owned item after unequipping every item that shares one of its types. Unknown ids are
    // logged; items not owned are ignored silently.
    void EquipItem(const std::string& id);
    // EQUIPPED becomes OWNED; with `refresh` OnInventoryItemChanged is raised even when nothing changed.
    void UnequipItem(const std::string& id, bool refresh = true);

protected:
    void Awake() override;

private:
    static void LogMissingItem(const std::string& id);

    ItemList m_inventoryItems;
    std::map<std::string, int> m_tempCurrency;
};

}  // namespace Vosk::Inventory
