/*
 * Keeps the catalogue of items and answers what the player owns, can pay for and has equipped. The
 * catalogue is held in memory, while balances and item states are read from and written to the
 * save store on each call, under a prefix plus the id. Temporary currency is a separate in-memory
 * purse that reaches the saved balance only through CreditTempCurrency. Buying and equipping check
 * the catalogue and the stored state first, then write, then raise an event so that listeners can
 * refresh.
 */
#include "game/inventory_manager.h"

#include <algorithm>

#include "core/save_manager.h"
#include "core/utils/saturating.h"
#include "engine/base/log.h"
#include "game/car_stats.h"

namespace Vosk::Inventory {

namespace {

// Reads and writes go through the save store; without one (a scene set up wrongly) amounts read as 0
// and writes are dropped, with one error per call so the fault is visible.
Core::SaveManager* Store() {
    Core::SaveManager* save = Core::SaveManager::Instance();
    if (!save) engine::Log::Error("[ItemManager] No SaveManager in the scene");
    return save;
}

// Balances and item states are both ints in the same store; the prefix tells them apart.
std::string CurrencyKey(const std::string& id) {
    return std::string(Core::SaveManager::c_currencyPrefix) + id;
}
std::string StateKey(const std::string& id) {
    return std::string(Core::SaveManager::c_itemStatePrefix) + id;
}

}  // namespace

void InventoryManager::Awake() {
    SingletonMB::Awake();
    // A list that is already filled is kept; the file is loaded only when there are no items and a
    // file is named.
    if (m_inventoryItems.empty() && !m_carsFile.empty())
        m_inventoryItems = LoadCarCatalogue(m_carsFile, m_palettesFile);
}

void InventoryManager::LogMissingItem(const std::string& id) {
    engine::Log::Error("[ItemManager] Can't find item : " + id);
}

int InventoryManager::GetCurrency(const std::string& id) {
    Core::SaveManager* save = Store();
    return save ? save->GetInt(CurrencyKey(id), 0) : 0;
}

void InventoryManager::SetCurrency(const std::string& id, int value) {
    if (Core::SaveManager* save = Store()) save->SetInt(CurrencyKey(id), value);
    // Raised after the write, so a handler that asks the store for the balance gets the new one.
    OnCurrencyChanged.Invoke(id, value);
}

void InventoryManager::AddCurrency(const std::string& id, int value) {
    // The saturating sum holds a huge balance at the int limit instead of letting it overflow.
    SetCurrency(id, Core::SaturatingAdd(GetCurrency(id), value));
}

int InventoryManager::GetTempCurrency(const std::string& id) const {
    // Uses find, not operator[], so asking about an unknown id does not add an entry to the purse.
    auto it = m_tempCurrency.find(id);
    return it == m_tempCurrency.end() ? 0 : it->second;
}

void InventoryManager::SetTempCurrency(const std::string& id, int value) {
    m_tempCurrency[id] = value;
    OnTempCurrencyChanged.Invoke(id, value);
}

void InventoryManager::AddTempCurrency(const std::string& id, int value) {
    SetTempCurrency(id, Core::SaturatingAdd(GetTempCurrency(id), value));
}

// Adds to the saved balance and leaves the purse entry as it is: with 30 in the purse and 100
// saved, the balance becomes 130 and the purse still reads 30.
void InventoryManager::CreditTempCurrency(const std::string& id) {
    SetCurrency(id, Core::SaturatingAdd(GetTempCurrency(id), GetCurrency(id)));
}

void InventoryManager::CreditTempCurrency() {
    // Copy the ids first: a handler of OnCurrencyChanged may touch the purse.
    std::vector<std::string> ids;
    for (const auto& [id, amount] : m_tempCurrency)
        ids.push_back(id);
    // Each amount is looked up at its own turn, so a change made by a handler counts for the ids
    // still to come.
    for (const std::string& id : ids)
        CreditTempCurrency(id);
}

InventoryItemState InventoryManager::GetItemState(const std::string& id) {
    Core::SaveManager* save = Store();
    const int stored = save ? save->GetInt(StateKey(id), 0) : 0;
    // Any other stored number reads as NONE, so the rest of the code sees only the three known
    // states.
    switch (stored) {
        case 1:
            return InventoryItemState::OWNED;
        case 2:
            return InventoryItemState::EQUIPPED;
        default:
            return InventoryItemState::NONE;
    }
}

void InventoryManager::SetItemState(const std::string& id, InventoryItemState state) {
    if (Core::SaveManager* save = Store()) save->SetInt(StateKey(id), static_cast<int>(state));
}

// Empty entries are skipped, and if two items share an id the first one in the list is returned.
InventoryManager::ItemPtr InventoryManager::GetItem(const std::string& id) const {
    for (const ItemPtr& item : m_inventoryItems) {
        if (item && item->Id == id) return item;
    }
    return nullptr;
}

bool InventoryManager::CanBuyItem(const std::string& id) {
    ItemPtr item = GetItem(id);
    if (!item) {
        LogMissingItem(id);
        return false;
    }
    // An item with another buy method has no price to compare and gives true here, but BuyItem
    // turns it down unless `free` is set.
    if (item->CurrencyType != c_buyWithCurrency) return true;
    return GetCurrency(item->Currency) >= item->CurrencyAmount;
}

bool InventoryManager::BuyItem(const std::string& id, bool free) {
    ItemPtr item = GetItem(id);
    if (!item) {
        LogMissingItem(id);
        return false;
    }
    // Checked before any payment, so an item already owned or equipped is never charged for again.
    // It also applies when `free` is true.
    if (GetItemState(id) != InventoryItemState::NONE) return false;
    if (!free) {
        if (item->CurrencyType != c_buyWithCurrency) return false;
        const int owned = GetCurrency(item->Currency);
        if (owned < item->CurrencyAmount) return false;
        // Reached only after every check has passed: with 500 owned and a price of 150, 350 is
        // stored. The currency event fires inside this call, while the item's state is still NONE.
        SetCurrency(item->Currency, Core::SaturatingSub(owned, item->CurrencyAmount));
    }
    SetItemState(id, InventoryItemState::OWNED);
    OnInventoryItemChanged.Invoke();
    return true;
}

bool InventoryManager::HasType(const InventoryItem* item, const std::string& type) {
    return item && std::find(item->Type.begin(), item->Type.end(), type) != item->Type.end();
}

// An empty list of types matches nothing.
bool InventoryManager::HasType(const InventoryItem* item, const std::vector<std::string>& types) {
    return std::any_of(types.begin(), types.end(), [&](const std::string& t) { return HasType(item, t); });
}

InventoryManager::ItemList InventoryManager::GetItems(const std::string& type,
                                                      std::optional<InventoryItemState> state) {
    ItemList result;
    for (const ItemPtr& item : m_inventoryItems) {
        // HasType is false for a null item, so this line also guards the use of item->Id below.
        if (!HasType(item.get(), type)) continue;
        if (state && GetItemState(item->Id) != *state) continue;
        result.push_back(item);
    }
    return result;
}

InventoryManager::ItemList InventoryManager::GetItems(const std::vector<std::string>& types,
                                                      std::optional<InventoryItemState> state) {
    ItemList result;
    for (const ItemPtr& item : m_inventoryItems) {
        // Each item is tested once against the whole list, so one that matches several types
        // appears once in the result.
        if (!HasType(item.get(), types)) continue;
        if (state && GetItemState(item->Id) != *state) continue;
        result.push_back(item);
    }
    return result;
}

InventoryManager::ItemList InventoryManager::GetItems(std::optional<InventoryItemState> state) {
    ItemList result;
    for (const ItemPtr& item : m_inventoryItems) {
        // There is no type test here to weed out null entries, so they are skipped explicitly.
        if (!item) continue;
        if (state && GetItemState(item->Id) != *state) continue;
        result.push_back(item);
    }
    return result;
}

void InventoryManager::EquipItem(const std::string& id) {
    ItemPtr item = GetItem(id);
    if (!item) {
        LogMissingItem(id);
        return;
    }
    if (GetItemState(id) == InventoryItemState::NONE) return;
    // One shared type is enough to displace an equipped item. The loop also meets the item being
    // equipped; if it was already equipped it drops to OWNED and is set again below. Passing false
    // holds back the event, so the whole swap raises it once, after the final state is stored.
    for (const ItemPtr& other : m_inventoryItems) {
        if (HasType(other.get(), item->Type)) UnequipItem(other->Id, false);
    }
    SetItemState(id, InventoryItemState::EQUIPPED);
    OnInventoryItemChanged.Invoke();
}

void InventoryManager::UnequipItem(const std::string& id, bool refresh) {
    // Only EQUIPPED is lowered, so an item that was never bought cannot become owned this way.
    if (GetItemState(id) == InventoryItemState::EQUIPPED) SetItemState(id, InventoryItemState::OWNED);
    if (refresh) OnInventoryItemChanged.Invoke();
}

}  // namespace Vosk::Inventory
