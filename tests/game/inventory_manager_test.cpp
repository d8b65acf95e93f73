/*
 * Drives buying, equipping, querying and the two purses of the inventory manager against a small
 * catalogue of four cars and a hat. Item states and stored currency live in the prefs under
 * "ItemState" or "Currency" followed by the id, so some tests read or plant those keys directly.
 * The fixture records currency changes and counts item changes, and tests clear these records just
 * before the step they measure. The temporary purse stays out of the prefs until it is credited to
 * the stored one.
 */
#include "game/inventory_manager.h"
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>

#include "meta_fixture.h"

namespace {

using derby::test::MetaGameTest;
using Vosk::Inventory::InventoryItemState;

class InventoryTest : public MetaGameTest {
protected:
    void SetUp() override {
        MetaGameTest::SetUp();
        // The cars cover the ways of getting one: car_rally is free, car_gift is rewarded, and
        // car_city and car_van are sold for 500 and 4000 coins. Tests rely on these prices and on
        // this order.
        m_inventory->SetInventoryItems({MakeCar("car_rally", 0, 1, 1, 1, "free"), MakeCar("car_city", 500),
                                        MakeCar("car_gift", 0, 1, 1, 1, "rewarded"),
                                        MakeCar("car_van", 4000)});
        // A non-car item: equipping cars must not touch it.
        auto hat = std::make_shared<Vosk::Inventory::InventoryItem>();
        hat->Id = "hat";
        hat->Type = {"decoration"};
        hat->CurrencyType = "free";
        // SetInventoryItems takes the whole catalogue, so the hat is added by reading the list,
        // appending and setting it again. It ends up last, after the four cars.
        auto items = m_inventory->InventoryItems();
        items.push_back(hat);
        m_inventory->SetInventoryItems(items);
        m_currencyToken = m_inventory->OnCurrencyChanged.Add(
            [this](const std::string& id, int value) { m_currencyEvents.emplace_back(id, value); });
        m_itemToken = m_inventory->OnInventoryItemChanged.Add([this] { ++m_itemEvents; });
    }
    // Both callbacks capture this fixture, so they are removed by token before the members they
    // write to are destroyed.
    void TearDown() override {
        m_inventory->OnCurrencyChanged.Remove(m_currencyToken);
        m_inventory->OnInventoryItemChanged.Remove(m_itemToken);
    }

    std::vector<std::pair<std::string, int>> m_currencyEvents;
    int m_itemEvents = 0;
    engine::EventToken m_currencyToken = 0, m_itemToken = 0;
};

TEST_F(InventoryTest, CurrencyIsStoredUnderItsPrefixedKeyAndRaisesChanges) {
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 0);
    EXPECT_TRUE(Prefs().HasKey("Currencycoin"));  // the read writes its default back
    m_inventory->SetCurrency("coin", 250);
    // 250 - 300 gives -50: there is no clamp at zero. The events carry the new balance, not the
    // amount added, hence 250 and then -50.
    m_inventory->AddCurrency("coin", -300);  // negative amounts are stored as given
    EXPECT_EQ(Prefs().GetInt("Currencycoin"), -50);
    EXPECT_EQ(m_currencyEvents, (std::vector<std::pair<std::string, int>>{{"coin", 250}, {"coin", -50}}));
}

TEST_F(InventoryTest, BuyingFollowsPriceOwnershipAndBuyMethod) {
    struct Case {
        const char* name;
        const char* id;
        bool free;
        int coins;
        bool expected;
        int coinsAfter;
    };
    // The coin cases sit on both sides of the 500 price: 499 is refused and left alone, 500 leaves
    // 0, and 800 leaves 300. The free grant of car_van succeeds with 10 coins against a price of
    // 4000 and takes none of them.
    const Case cases[] = {
        {"free grant of the default car", "car_rally", true, 0, true, 0},
        {"one coin short", "car_city", false, 499, false, 499},
        {"exact price", "car_city", false, 500, true, 0},
        {"more than the price", "car_city", false, 800, true, 300},
        {"free grant ignores price", "car_van", true, 10, true, 10},
        {"free-method item cannot be bought", "car_rally", false, 1000, false, 1000},
        {"rewarded item cannot be bought", "car_gift", false, 1000, false, 1000},
        {"unknown item", "car_ufo", false, 1000, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the prefs drops the ownership and coins of the previous case, which would
        // otherwise turn a second purchase of car_city into a refusal. Seeding the coins raises a
        // currency event itself, so the records are cleared only after it.
        Prefs().DeleteAll();
        m_inventory->SetCurrency("coin", c.coins);
        m_currencyEvents.clear();
        m_itemEvents = 0;
        EXPECT_EQ(m_inventory->BuyItem(c.id, c.free), c.expected);
        EXPECT_EQ(m_inventory->GetCurrency("coin"), c.coinsAfter);
        EXPECT_EQ(m_inventory->GetItemState(c.id),
                  c.expected ? InventoryItemState::OWNED : InventoryItemState::NONE);
        EXPECT_EQ(m_itemEvents, c.expected ? 1 : 0);
        // Exactly one coin event when a price was paid, none otherwise.
        EXPECT_EQ(m_currencyEvents.size(), (c.expected && !c.free && c.coins != c.coinsAfter) ? 1u : 0u);
    }
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[ItemManager] Can't find item : car_ufo"));
}

TEST_F(InventoryTest, BuyingAnOwnedItemAgainChangesNothing) {
    m_inventory->SetCurrency("coin", 2000);
    ASSERT_TRUE(m_inventory->BuyItem("car_city"));
    m_inventory->EquipItem("car_city");
    // An equipped item counts as owned, so both the paid and the free purchase are refused. The
    // balance stays at 2000 - 500 = 1500, and the state must not drop from EQUIPPED back to OWNED.
    EXPECT_FALSE(m_inventory->BuyItem("car_city"));
    EXPECT_FALSE(m_inventory->BuyItem("car_city", true));
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 1500);
    EXPECT_EQ(m_inventory->GetItemState("car_city"), InventoryItemState::EQUIPPED);
}

TEST_F(InventoryTest, CanBuyLooksAtPriceOnly) {
    m_inventory->SetCurrency("coin", 499);
    EXPECT_FALSE(m_inventory->CanBuyItem("car_city"));
    m_inventory->SetCurrency("coin", 500);
    EXPECT_TRUE(m_inventory->CanBuyItem("car_city"));
    EXPECT_TRUE(m_inventory->CanBuyItem("car_gift"));  // not sold for currency
    ASSERT_TRUE(m_inventory->BuyItem("car_city"));
    // The purchase used up all 500 coins, so the purse is refilled; otherwise the next check would
    // fail on the price and say nothing about ownership.
    m_inventory->SetCurrency("coin", 500);
    EXPECT_TRUE(m_inventory->CanBuyItem("car_city"));  // ownership is not its business
    EXPECT_FALSE(m_inventory->CanBuyItem("nope"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[ItemManager] Can't find item : nope"));
}

TEST_F(InventoryTest, EquippingKeepsOneItemPerType) {
    // Equipping needs ownership, so everything is granted free first. With three cars owned and
    // one of them equipped, two must remain in the OWNED state after each step below.
    for (const char* id : {"car_rally", "car_city", "car_van", "hat"})
        ASSERT_TRUE(m_inventory->BuyItem(id, true));
    m_inventory->EquipItem("hat");
    // car_city appears twice in a row to show that equipping the equipped car again still raises
    // one event and keeps it equipped. The sequence ends on the first car, so that its stored
    // state goes from equipped to owned and back.
    const char* sequence[] = {"car_rally", "car_city", "car_city", "car_van", "car_rally"};
    for (const char* id : sequence) {
        m_itemEvents = 0;
        m_inventory->EquipItem(id);
        EXPECT_EQ(m_itemEvents, 1) << id;
        auto equipped = m_inventory->GetItems("car", InventoryItemState::EQUIPPED);
        ASSERT_EQ(equipped.size(), 1u) << id;
        EXPECT_EQ(equipped.front()->Id, id);
        // The previously equipped cars are owned again, never lost.
        EXPECT_EQ(m_inventory->GetItems("car", InventoryItemState::OWNED).size(), 2u);
        EXPECT_EQ(m_inventory->GetItemState("hat"), InventoryItemState::EQUIPPED);
    }
    // The stored numbers are 2 for equipped and 1 for owned.
    EXPECT_EQ(Prefs().GetInt("ItemStatecar_rally"), 2);
    EXPECT_EQ(Prefs().GetInt("ItemStatecar_van"), 1);
}

TEST_F(InventoryTest, EquippingWhatIsNotOwnedOrUnknown) {
    ASSERT_TRUE(m_inventory->BuyItem("car_rally", true));
    m_inventory->EquipItem("car_rally");
    // Cleared so that the empty log checked below proves that refusing an item which is not owned
    // writes no message, unlike the unknown id further down.
    m_log.Clear();
    m_itemEvents = 0;
    m_inventory->EquipItem("car_city");  // not owned: silently nothing
    EXPECT_EQ(m_inventory->GetItemState("car_city"), InventoryItemState::NONE);
    EXPECT_EQ(m_inventory->GetItemState("car_rally"), InventoryItemState::EQUIPPED);
    EXPECT_EQ(m_itemEvents, 0);
    EXPECT_TRUE(m_log.Entries().empty());
    m_inventory->EquipItem("car_ufo");
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[ItemManager] Can't find item : car_ufo"));
    EXPECT_EQ(m_inventory->GetItemState("car_rally"), InventoryItemState::EQUIPPED);
}

TEST_F(InventoryTest, UnequipReturnsToOwnedAndRefreshRaisesAlways) {
    ASSERT_TRUE(m_inventory->BuyItem("car_rally", true));
    m_inventory->EquipItem("car_rally");
    m_itemEvents = 0;
    // The second argument decides whether the change event is raised, independently of the state:
    // with false the car still goes back to OWNED, but the count stays at 0.
    m_inventory->UnequipItem("car_rally", false);
    EXPECT_EQ(m_inventory->GetItemState("car_rally"), InventoryItemState::OWNED);
    EXPECT_EQ(m_itemEvents, 0);
    m_inventory->UnequipItem("car_rally", true);  // nothing to change, still raised
    m_inventory->UnequipItem("car_city", true);   // not owned stays not owned
    EXPECT_EQ(m_itemEvents, 2);
    EXPECT_EQ(m_inventory->GetItemState("car_city"), InventoryItemState::NONE);
}

TEST_F(InventoryTest, QueriesFilterByTypeAndStateInCatalogueOrder) {
    ASSERT_TRUE(m_inventory->BuyItem("car_van", true));
    ASSERT_TRUE(m_inventory->BuyItem("hat", true));
    m_inventory->EquipItem("hat");
    // Reduces a result to its ids so that the comparisons below check order as well as content.
    auto ids = [](const Vosk::Inventory::InventoryManager::ItemList& list) {
        std::vector<std::string> out;
        for (const auto& item : list)
            out.push_back(item->Id);
        return out;
    };
    using V = std::vector<std::string>;
    // car_van was bought first yet comes last: the order is that of the catalogue, not of
    // purchase.
    EXPECT_EQ(ids(m_inventory->GetItems("car")), (V{"car_rally", "car_city", "car_gift", "car_van"}));
    EXPECT_EQ(ids(m_inventory->GetItems("car", InventoryItemState::NONE)),
              (V{"car_rally", "car_city", "car_gift"}));
    // A list of types matches items of any of them, and a type with no items, such as "skin", adds
    // nothing.
    EXPECT_EQ(ids(m_inventory->GetItems(V{"decoration", "skin"})), (V{"hat"}));
    EXPECT_EQ(ids(m_inventory->GetItems(V{"decoration", "car"}, InventoryItemState::EQUIPPED)), (V{"hat"}));
    EXPECT_EQ(ids(m_inventory->GetItems(InventoryItemState::OWNED)), (V{"car_van"}));
    EXPECT_EQ(m_inventory->GetItems().size(), 5u);
    EXPECT_EQ(m_inventory->GetItem("car_van")->CurrencyAmount, 4000);
    EXPECT_EQ(m_inventory->GetItem("car_ufo"), nullptr);
}

TEST_F(InventoryTest, StoredStateOutsideTheEnumReadsAsNotOwned) {
    Prefs().SetInt("ItemStatecar_city", 7);
    EXPECT_EQ(m_inventory->GetItemState("car_city"), InventoryItemState::NONE);
    EXPECT_EQ(m_inventory->GetItemState("never_seen"), InventoryItemState::NONE);
    // Reading the state of an unseen id stores the default 0. The fallback of -1 tells that stored
    // 0 apart from a missing key.
    EXPECT_EQ(Prefs().GetInt("ItemStatenever_seen", -1), 0);
}

TEST_F(InventoryTest, TemporaryPurseIsCreditedOnDemandAndNeverStored) {
    std::vector<std::pair<std::string, int>> tempEvents;
    auto token = m_inventory->OnTempCurrencyChanged.Add(
        [&](const std::string& id, int value) { tempEvents.emplace_back(id, value); });
    m_inventory->SetCurrency("coin", 1000);
    m_inventory->AddTempCurrency("coin", 100);
    m_inventory->AddTempCurrency("coin", 150);
    m_inventory->AddTempCurrency("gem", 3);
    EXPECT_EQ(m_inventory->GetTempCurrency("coin"), 250);
    EXPECT_EQ(m_inventory->GetTempCurrency("other"), 0);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 1000);
    // "gem" has so far been added to the temporary purse only, so a key containing it would mean
    // that the purse had leaked into the prefs.
    for (const auto& [key, value] : Prefs().Values())
        EXPECT_EQ(key.find("gem"), std::string::npos) << key;

    m_currencyEvents.clear();
    // Crediting adds the whole purse and leaves it as it was: 1000 + 250 = 1250, then 1250 + 250 =
    // 1500.
    m_inventory->CreditTempCurrency("coin");
    m_inventory->CreditTempCurrency("coin");  // credited twice when the purse is not reset
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 1500);
    EXPECT_EQ(m_inventory->GetTempCurrency("coin"), 250);
    EXPECT_EQ(m_currencyEvents, (std::vector<std::pair<std::string, int>>{{"coin", 1250}, {"coin", 1500}}));

    // With the coin purse at zero, crediting everything moves just the 3 gems and leaves the coins
    // at 1500.
    m_inventory->SetTempCurrency("coin", 0);
    m_inventory->CreditTempCurrency();  // every currency of the purse
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 1500);
    EXPECT_EQ(m_inventory->GetCurrency("gem"), 3);
    // Each event carries the purse's new total, so adding 100 and 150 reports 100 and 250.
    // Crediting raises none, as it does not change the purse.
    EXPECT_EQ(tempEvents, (std::vector<std::pair<std::string, int>>{
                              {"coin", 100}, {"coin", 250}, {"gem", 3}, {"coin", 0}}));
    m_inventory->OnTempCurrencyChanged.Remove(token);
}

TEST_F(InventoryTest, WithoutASaveStoreNothingIsOwnedAndErrorsAreLogged) {
    // Destroyed at once rather than at the end of the frame, so the calls below already run
    // without a store.
    engine::DestroyImmediate(m_save);
    EXPECT_EQ(m_inventory->GetCurrency("coin"), 0);
    EXPECT_FALSE(m_inventory->BuyItem("car_city"));
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[ItemManager] No SaveManager in the scene"));
}

}  // namespace
