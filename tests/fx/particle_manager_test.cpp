// The particle manager with the game's templates: every id the game creates, lookups and self-destruction.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/id_list.h"
#include "engine/render/particle_system.h"
#include "engine/scene/transform.h"
#include "engine/storage/resources.h"
#include "fx/particle_manager.h"
#include "prefabs/particles/particle_templates.h"
#include "support/test_world.h"

using engine::Vector3;
using Vosk::FX::Particles::ParticleManager;

namespace derby::test {
namespace {

// Puts a particle manager into the test world, with the game's templates or, for the lookup
// failures, without them.
class ParticleManagerTest : public WorldTest {
protected:
    ParticleManager* AddManager(bool withTemplates = true) {
        engine::GameObject* go = World().CreateGameObject("ParticleManager");
        // Kept inactive while the component is added and configured, so the manager first becomes
        // active with its templates already in place.
        go->SetActive(false);
        auto* manager = go->AddComponent<ParticleManager>();
        if (withTemplates) ConfigureParticleManager(*manager, World());
        go->SetActive(true);
        return manager;
    }
};

// Compares the shipped list with the ids from the code as a whole, so an id added or removed on
// one side alone fails here.
TEST_F(ParticleManagerTest, TheShippedIdListIsExactlyTheIdsTheGameCreates) {
    std::optional<Vosk::Core::IdList> ids = Vosk::Core::IdList::Load("ParticleIds");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->Ids, GameParticleIds());
}

TEST_F(ParticleManagerTest, CreatesEveryIdAtItsPositionAndSelfDestructsWhenStopped) {
    ParticleManager* manager = AddManager();
    std::vector<engine::Ref<engine::GameObject>> created;
    Vector3 position(3, 1, -2);
    for (const std::string& id : GameParticleIds()) {
        engine::ParticleSystem* ps = manager->CreateParticle(id, position, true);
        ASSERT_NE(ps, nullptr) << id;
        EXPECT_EQ(ps->GetTransform()->GetParent(), manager->GetTransform()) << id;
        EXPECT_EQ(ps->GetTransform()->GetPosition(), position) << id;
        EXPECT_EQ(ps->GetTransform()->GetRotation(), engine::Math::Identity) << id;
        // Held as a Ref because the object destroys itself later: the Ref then tests false, where
        // a raw pointer would dangle.
        created.emplace_back(ps->GetGameObject());
    }
    // A few frames let the effects emit. A particle count above zero shows that a template really
    // produces something, beyond the object merely existing.
    StepFrames(3);
    for (size_t i = 0; i < created.size(); ++i) {
        ASSERT_TRUE(created[i]) << GameParticleIds()[i];
        EXPECT_GT(created[i]->GetComponent<engine::ParticleSystem>()->ParticleCount(), 0)
            << GameParticleIds()[i];
    }
    // Long enough for all the effects to run out. Since they were created with true as the last
    // argument, their objects must be gone by then.
    StepSeconds(4.0f);
    for (size_t i = 0; i < created.size(); ++i)
        EXPECT_FALSE(created[i]) << GameParticleIds()[i] << " should be gone once stopped";
    // An unregistered id would have logged a warning, so zero warnings also confirms that the
    // lookups found their ids.
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 0u);
}

// Scaling the first explosion by 4 must leave the second at 1, which shows that the two calls do
// not share an instance or alter the template. After 4 seconds the one created with true is gone
// and the one created with false remains.
TEST_F(ParticleManagerTest, TwoExplosionsInOneFrameAreIndependent) {
    ParticleManager* manager = AddManager();
    engine::ParticleSystem* a = manager->CreateParticle("car_explosion", Vector3(0, 0, 0), true);
    engine::ParticleSystem* b = manager->CreateParticle("car_explosion", Vector3(10, 0, 0), false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    engine::Ref<engine::GameObject> ra(a->GetGameObject()), rb(b->GetGameObject());
    a->GetTransform()->SetLocalScale(Vector3(4.0f));
    EXPECT_EQ(b->GetTransform()->GetLocalScale(), Vector3(1.0f));
    StepSeconds(4.0f);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb) << "not asked to self-destruct: stays until its parent goes";
}

TEST_F(ParticleManagerTest, UpwardEffectsPointUpWhenTurnedAsTheGameTurnsThem) {
    // Bolts and crate bursts are created turned by -90 degrees about world x: their cones then throw up.
    ParticleManager* manager = AddManager();
    for (const char* id : {"bolts", CrateParticleIds::Heal}) {
        engine::ParticleSystem* ps = manager->CreateParticle(id, Vector3(0), true);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->Shape, engine::ParticleShape::Cone) << id;
        // Turning by -90 degrees about x brings the local forward axis onto world up, so the dot
        // product of the two unit vectors must be 1.
        ps->GetTransform()->SetRotation(engine::Math::Euler(-90.0f, 0.0f, 0.0f));
        EXPECT_NEAR(engine::Math::Dot(ps->GetTransform()->Forward(), engine::Math::Up), 1.0f, 1e-5f) << id;
    }
}

// The parent is moved and scaled so that local and world values differ. The effect must keep local
// position (0, 1, 0), which is (5, 2, 0) in the world, and local scale 1, which means it takes on
// the parent's scale of 2 and is not shrunk to 0.5 to cancel it.
TEST_F(ParticleManagerTest, CreatesUnderAParentAtALocalPosition) {
    ParticleManager* manager = AddManager();
    engine::GameObject* parent = World().CreateGameObject("Parent");
    parent->GetTransform()->SetPosition(Vector3(5, 0, 0));
    parent->GetTransform()->SetLocalScale(Vector3(2.0f));
    engine::ParticleSystem* ps =
        manager->CreateParticle("smoke_small", parent->GetTransform(), Vector3(0, 1, 0), false);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->GetTransform()->GetParent(), parent->GetTransform());
    EXPECT_EQ(ps->GetTransform()->GetLocalPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(ps->GetTransform()->GetLocalScale(), Vector3(1.0f));
}

// Separates two ways of getting null: an id absent from the list logs a warning, while a listed id
// whose template was not configured logs nothing. Callers have to expect null in both cases.
TEST_F(ParticleManagerTest, UnknownIdsWarnAndRegisteredIdsWithoutTemplateAreSilent) {
    ParticleManager* manager = AddManager(false);
    EXPECT_EQ(manager->CreateParticle("confetti", Vector3(0), true), nullptr);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Warning, "confetti is not registered in ParticleIds file"));
    // Drops the warning just checked, so that the empty log below speaks for the second request
    // alone.
    m_log.Clear();
    EXPECT_EQ(manager->CreateParticle("bolts", Vector3(0), true), nullptr);
    EXPECT_TRUE(m_log.Entries().empty());
}

// Builds its own world instead of using the fixture, because the content folder is chosen in the
// options a world is constructed with.
TEST(ParticleManagerContentTest, AMissingIdListIsReported) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "derby_no_particle_ids";
    // The resources folder exists but is empty, so what is missing is the id list and not the
    // folder.
    std::filesystem::create_directories(empty / "resources");
    // Must be capturing before the manager is added: the error is expected right after
    // AddComponent, without a step of the world.
    engine::LogCapture log;
    engine::WorldOptions options;
    options.ContentDir = empty;
    engine::World world(std::move(options));
    auto* manager = world.CreateGameObject("ParticleManager")->AddComponent<ParticleManager>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ParticleIds file not found in Resources"));
    EXPECT_EQ(manager->CreateParticle("car_explosion", Vector3(0), true), nullptr);
}

}  // namespace
}  // namespace derby::test
