/*
 * Checks how the level manager chooses a level from the saved number, places a copy of its arena
 * and clears it away again. Init picks the level and replaces the arena that stood before; Clean
 * removes the arena and hands pooled objects left under the manager back to the pool. The fixture
 * registers small arena templates by name, since a level refers to its arena by name. Removal
 * finishes at the end of a frame, so tests step one before they check that objects are gone.
 */
#include "game/level_manager.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"

#include <climits>

#include "core/pool/pool.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

#include <gtest/gtest.h>

#include "meta_fixture.h"

namespace {

using derby::test::MetaGameTest;

class LevelManagerTest : public MetaGameTest {
protected:
    void SetUp() override {
        MetaGameTest::SetUp();
        for (const char* name : {"arena_bowl", "arena_crater", "arena_plateau", "arena_pit"})
            RegisterArena(name, engine::Vector3(0.0f));
    }
    // One still mesh of scenery under `parent`, named "Rock".
    static void AddRock(engine::GameObject* parent) {
        engine::GameObject* rock = parent->AddChild("Rock");
        rock->AddComponent<engine::MeshFilter>()->SetSharedMesh(
            engine::MeshBuilder("Rock").Box({0, 0, 0}, {1, 1, 1}).Build());
        rock->AddComponent<engine::MeshRenderer>();
    }
    // Whether the rock under the placed arena's `outside` path was combined into a batch (its own
    // renderer then turned off).
    bool RockBatched(const char* outside) const {
        // Needs a placed arena. A path that leads to no rock also gives false, so a false result
        // alone does not prove that a rock was found and left unbatched.
        engine::Transform* rock = m_levels->GetArena()->GetTransform()->Find(std::string(outside) + "/Rock");
        return rock && !rock->GetGameObject()->GetComponent<engine::MeshRenderer>()->IsEnabled();
    }

    // A small detached arena: an Arena at the root and an "Outside" child holding scenery.
    engine::GameObject* RegisterArena(const std::string& name, const engine::Vector3& position,
                                      bool batching = true) {
        auto root = std::make_unique<engine::GameObject>(name);
        root->GetTransform()->SetLocalPosition(position);
        Arena* arena = root->AddComponent<Arena>();
        arena->m_runtimeStaticBatching = batching;
        AddRock(root->AddChild("Outside"));
        // Taken before the move, which empties `root`. The world owns the template from then on,
        // so callers must not delete the returned pointer.
        engine::GameObject* raw = root.get();
        World().RegisterTemplate(name, std::move(root));
        return raw;
    }

    static LevelManager::LevelPtr Level(const std::string& arena, int opponents = 5) {
        auto level = std::make_shared<LevelData>();
        level->Arena = arena;
        level->OpponentsCount = opponents;
        return level;
    }
    void UseLevels(std::initializer_list<const char*> arenas) {
        std::vector<LevelManager::LevelPtr> levels;
        int opponents = 1;
        for (const char* arena : arenas)
            levels.push_back(Level(arena, opponents++));  // OpponentsCount tells the entries apart
        m_levels->SetLevels(levels);
    }
    std::vector<Arena*> ArenasInScene(bool includeInactive) {
        return World().FindObjectsOfType<Arena>(includeInactive);
    }
};

TEST_F(LevelManagerTest, PickLevelWrapsAroundTheList) {
    // These arenas have no templates in the fixture; picking a level does not place one, so none
    // is needed.
    UseLevels({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"});
    // (level number, expected entry); numbers below 1 are reachable only by forcing the saved level.
    const std::pair<int, int> cases[] = {{1, 0},  {2, 1},  {12, 11}, {13, 0},
                                         {14, 1}, {25, 0}, {0, 11},  {-11, 0}};
    for (auto [level, entry] : cases)
        EXPECT_EQ(m_levels->PickLevel(level), m_levels->Levels()[entry]) << "level " << level;
    // Without an argument the saved level is used: 14 gives entry 1, as in the table.
    m_save->ForceLevel(14);
    EXPECT_EQ(m_levels->PickLevel(), m_levels->Levels()[1]);
}

TEST_F(LevelManagerTest, EmptySaveStorePlaysTheFirstLevel) {
    UseLevels({"arena_bowl", "arena_crater"});
    m_levels->Init();
    EXPECT_EQ(m_levels->GetLevel(), m_levels->Levels()[0]);
    // The fallback of -9 shows that level 1 is really stored and not just assumed on reading.
    EXPECT_EQ(Prefs().GetInt("Level", -9), 1);
    ASSERT_NE(m_levels->GetArena(), nullptr);
    EXPECT_EQ(m_levels->GetArena()->GetGameObject()->GetName(), "arena_bowl");
}

TEST_F(LevelManagerTest, RanksToGoCountLevelsUntilTheArenaChanges) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> arenas;
        int savedLevel;
        int expected;
    };
    // The count runs from the saved level to the next one with a different arena, going round the
    // end of the list. In A,A,B level 1 passes level 2 and reaches B at level 3, so 2; from level
    // 3 the next is A again, so 1. When no other arena is in the list the result is 200.
    const Case cases[] = {
        {"A,A,B at 1", {"A", "A", "B"}, 1, 2},
        {"A,A,B at 2", {"A", "A", "B"}, 2, 1},
        {"A,A,B at 3 wraps to A", {"A", "A", "B"}, 3, 1},
        {"A,A,B at 4 is level 1 again", {"A", "A", "B"}, 4, 2},
        {"single level", {"A"}, 1, 200},
        {"one arena throughout", {"A", "A", "A"}, 2, 200},
    };
    for (const Case& c : cases) {
        UseLevels(c.arenas);
        m_save->ForceLevel(c.savedLevel);
        EXPECT_EQ(m_levels->GetNextArenaRanksToGo(), c.expected) << c.name;
    }
}

TEST_F(LevelManagerTest, ShippedContentIsLoadedWhenTheManagersAreCreated) {
    // UseLevels is not called here, so the list is the one loaded on creation. The same goes for
    // the cars and progression values below.
    ASSERT_GE(m_levels->Levels().size(), 12u);
    EXPECT_EQ(m_levels->GetNextArenaRanksToGo(), 3);  // three levels in the first arena
    m_levels->Init();
    ASSERT_NE(m_levels->GetArena(), nullptr);
    // The level resolves its arena name to the Arena on the registered template, not to the copy
    // that Init has placed.
    EXPECT_EQ(m_levels->GetLevel()->GetArenaTemplate(),
              World().GetTemplate("arena_bowl")->GetComponent<Arena>());
    EXPECT_EQ(m_levels->GetLevel()->OpponentsCount, 5);

    EXPECT_EQ(m_progression->GetEquipedCar(), "car_rally");
    EXPECT_EQ(m_progression->GetSpeed(), 1);
    EXPECT_EQ(m_progression->GetCoinsPerPosition(1), 500);
    EXPECT_EQ(m_inventory->GetItems("car").size(), 6u);
    // The catalogue hands out the base item type, so the cast checks that the cars in it are
    // CarStats.
    auto rally = std::dynamic_pointer_cast<CarStats>(m_inventory->GetItem("car_rally"));
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ(rally->GetTemplate(), nullptr);  // car models are registered by the scene builder
    World().RegisterTemplate("car_rally", std::make_unique<engine::GameObject>("car_rally"));
    // The template is looked up by name on each call, so the null result before registration is
    // not remembered.
    EXPECT_EQ(rally->GetTemplate(), World().GetTemplate("car_rally"));
}

TEST_F(LevelManagerTest, InitTwiceLeavesOneArenaAndCleanRemovesIt) {
    // A position away from the origin on all three axes shows that the placed copy keeps the one
    // of its template.
    RegisterArena("arena_offset", engine::Vector3(3.0f, -2.0f, 7.0f));
    UseLevels({"arena_offset"});
    m_levels->Init();
    Arena* first = m_levels->GetArena();
    ASSERT_NE(first, nullptr);
    first->GetGameObject()->AddChild("BrokenDoor");  // parented under the arena during a match
    m_levels->Init();
    // At once only the new copy is live; by the end of the frame the old one is gone with its children.
    EXPECT_EQ(ArenasInScene(false).size(), 1u);
    StepFrame();
    ASSERT_EQ(ArenasInScene(true).size(), 1u);
    EXPECT_EQ(World().Find("arena_offset/BrokenDoor"), nullptr);
    Arena* second = m_levels->GetArena();
    EXPECT_EQ(ArenasInScene(true).front(), second);
    EXPECT_EQ(second->GetTransform()->GetParent(), nullptr);
    const engine::Vector3 position = second->GetTransform()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 3.0f);
    EXPECT_FLOAT_EQ(position.y, -2.0f);
    EXPECT_FLOAT_EQ(position.z, 7.0f);

    m_levels->Clean();
    // The manager lets go of the arena at once, although the object itself is looked for only
    // after the frame has ended.
    EXPECT_EQ(m_levels->GetArena(), nullptr);
    StepFrame();
    EXPECT_TRUE(ArenasInScene(true).empty());
    m_levels->Clean();  // nothing placed: harmless
    // The templates themselves are untouched.
    EXPECT_NE(World().GetTemplate("arena_offset")->GetComponent<Arena>(), nullptr);
}

TEST_F(LevelManagerTest, MissingArenaTemplateOrEmptyListIsReported) {
    UseLevels({"arena_nowhere"});
    m_levels->Init();
    EXPECT_EQ(m_levels->GetArena(), nullptr);
    // A missing template costs only the arena: the level is still chosen and can be read.
    EXPECT_NE(m_levels->GetLevel(), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "arena_nowhere"));

    m_levels->SetLevels({});
    EXPECT_EQ(m_levels->PickLevel(1), nullptr);
    // With an empty list Init also drops the level chosen before, so GetLevel does not keep
    // returning the old entry.
    m_levels->Init();
    EXPECT_EQ(m_levels->GetLevel(), nullptr);
    EXPECT_EQ(m_levels->GetNextArenaRanksToGo(), 200);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "[LevelManager] The level list is empty"));
}

TEST_F(LevelManagerTest, ArenaBatchesItsOutsideSceneryWhenItStarts) {
    // Batching needs three things, and the cases below take them away in turn: this setting of the
    // renderer, the arena's own flag, and scenery in an "Outside" child directly under the arena.
    // The reference stays in use, as the setting is turned off near the end.
    engine::RenderSettings& render = World().GetSystem<engine::RenderSystem>().Settings;
    render.RuntimeStaticBatching = true;
    RegisterArena("arena_unbatched", engine::Vector3(0.0f), false);
    // Built by hand because RegisterArena puts "Outside" directly under the root, and this case
    // needs it one level deeper.
    auto deep = std::make_unique<engine::GameObject>("arena_deep");
    deep->AddComponent<Arena>();
    AddRock(deep->AddChild("Ring")->AddChild("Outside"));  // not a direct child: left alone
    World().RegisterTemplate("arena_deep", std::move(deep));

    const struct {
        const char* Arena;
        const char* Outside;
        bool Batched;
    } cases[] = {{"arena_bowl", "Outside", true},
                 {"arena_unbatched", "Outside", false},
                 {"arena_deep", "Ring/Outside", false},
                 {"arena_bowl", "Outside", true}};  // placed again: a fresh copy is batched again
    for (const auto& c : cases) {
        UseLevels({c.Arena});
        m_levels->Init();
        ASSERT_NE(m_levels->GetArena(), nullptr) << c.Arena;
        EXPECT_FALSE(RockBatched(c.Outside)) << c.Arena << ": batching waits for the arena's start";
        // The arena starts during this frame, so the same rock is checked just before and just
        // after it.
        StepFrame();
        EXPECT_EQ(RockBatched(c.Outside), c.Batched) << c.Arena;
    }
    render.RuntimeStaticBatching = false;  // the world's renderer does not want it
    UseLevels({"arena_bowl"});
    m_levels->Init();
    StepFrame();
    EXPECT_FALSE(RockBatched("Outside"));
}

TEST_F(LevelManagerTest, CleanReturnsPooledObjectsUnderTheManagerToThePool) {
    using Vosk::Tools::Pool::Pool;
    using Vosk::Tools::Pool::Poolable;
    World().GetResources().AddText("PoolIds", R"(["explosion_projector"])");
    auto decalTemplate = std::make_unique<engine::GameObject>("Decal");
    decalTemplate->SetActive(false);
    decalTemplate->AddComponent<Poolable>()->m_poolId = "explosion_projector";
    // Fetched before the template is moved into the world. The move hands over ownership but
    // leaves the object where it is, so the pointer stays valid for the registration below.
    Poolable* templatePoolable = decalTemplate->GetComponent<Poolable>();
    World().RegisterTemplate("Decal", std::move(decalTemplate));
    Pool* pool = World().CreateGameObject("Pool")->AddComponent<Pool>();
    // Fills the pool with two clones, so taking two below empties it and a third request has to
    // create a new one.
    pool->RegisterObject(templatePoolable, 2);

    UseLevels({"arena_bowl"});
    m_levels->Init();
    // Two decals left by explosions under the level manager, one still idle elsewhere.
    for (int i = 0; i < 2; ++i)
        pool->GetObject("explosion_projector")->GetTransform()->SetParent(m_managers->GetTransform(), true);
    ASSERT_EQ(pool->CountPooled("explosion_projector"), 0);
    Poolable* elsewhere = pool->GetObject("explosion_projector");  // a new clone, in use by someone else
    m_levels->Clean();
    // Two and not three: the clone in use elsewhere is not under the manager, so it stays out of
    // the pool and active.
    EXPECT_EQ(pool->CountPooled("explosion_projector"), 2);
    EXPECT_TRUE(m_managers->GetComponentsInChildren<Poolable>().empty());
    EXPECT_TRUE(elsewhere->GetGameObject()->ActiveSelf());

    // Without a pool the leftovers are destroyed rather than left lying in the next level.
    elsewhere->GetTransform()->SetParent(m_managers->GetTransform(), true);
    // The reference turns false once its object is destroyed, so the result can be checked without
    // touching a dangling pointer.
    engine::Ref<Poolable> leftover(elsewhere);
    // The pool has to be gone before Clean runs, or the leftover would be returned to it instead
    // of destroyed.
    engine::DestroyImmediate(pool->GetGameObject());
    m_levels->Clean();
    StepFrame();
    EXPECT_FALSE(leftover);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "[LevelManager] No Pool in the scene"));
}

}  // namespace
