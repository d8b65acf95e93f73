#include <gtest/gtest.h>

#include "engine/ui/ui_particle_system.h"
#include "ui_test_support.h"

namespace {
using namespace engine;
using derby::test::UiTest;

class UiParticleTest : public UiTest {
protected:
    UIParticleSystem* Coins() {
        GameObject* go = MakeRect(nullptr, "CoinsExplode", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
        auto* ps = go->AddComponent<UIParticleSystem>();
        ps->LifetimeMin = ps->LifetimeMax = 0.5f;
        ps->SpeedMin = ps->SpeedMax = 0.0f;
        ps->Bursts = {{0.0f, 12}, {0.1f, 3}};
        ps->ParticleSprite = UiAtlas::Get().IconSprite(UiAtlas::Coin);
        return ps;
    }
};

TEST_F(UiParticleTest, BurstsEmitLiveAndDieOnTime) {
    UIParticleSystem* ps = Coins();
    ps->Play();
    StepFrames(3, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 12);
    StepFrames(3, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 15);
    const auto& batches = Ui().FrameBatches();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Vertices.size(), 15u * 4u);
    EXPECT_TRUE(ps->IsPlaying());  // its cycle lasts one second
    StepFrames(25, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    StepFrames(30, 0.02f);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(UiParticleTest, GravityDragAndSteeringThroughTheParticleBuffer) {
    UIParticleSystem* ps = Coins();
    ps->Bursts.clear();
    ps->LifetimeMin = ps->LifetimeMax = 10.0f;
    ps->SpeedMin = ps->SpeedMax = 100.0f;
    ps->Direction = 0.0f;  // to the right
    ps->Spread = 0.0f;
    ps->Gravity = {0.0f, -50.0f};
    ps->Emit(4);
    ps->Simulate(1.0f);
    UIParticle buffer[8];
    ASSERT_EQ(ps->GetParticles(buffer, 8), 4);
    EXPECT_NEAR(buffer[0].Velocity.x, 100.0f, 1e-3f);
    EXPECT_NEAR(buffer[0].Velocity.y, -50.0f, 1e-3f);
    EXPECT_NEAR(buffer[0].Position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(buffer[0].RemainingLifetime, 9.0f, 1e-4f);

    // Steer: the first two are sent back left, the last one is killed; only part of the buffer is read.
    ASSERT_EQ(ps->GetParticles(buffer, 3), 3);
    buffer[0].Velocity = buffer[1].Velocity = {-100.0f, 0.0f};
    buffer[2].RemainingLifetime = 0.0f;
    ps->SetParticles(buffer, 3);
    ps->Gravity = {0.0f, 0.0f};
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->GetParticles(buffer, 8), 3);
    EXPECT_NEAR(buffer[0].Position.x, 50.0f, 1e-3f);
    EXPECT_NEAR(buffer[2].Position.x, 150.0f, 1e-3f);  // the untouched fourth one kept going

    // Stop with clear empties the system; a stopped system still takes explicit emissions.
    ps->Stop(true, true);
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Emit(2);
    EXPECT_EQ(ps->ParticleCount(), 2);
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(UiParticleTest, LoopingRateAndChildSystems) {
    UIParticleSystem* parent = Coins();
    parent->Bursts.clear();
    parent->Looping = true;
    parent->Duration = 0.5f;
    parent->EmissionRate = 20.0f;
    parent->LifetimeMin = parent->LifetimeMax = 100.0f;
    GameObject* childObject =
        MakeRect(parent->GetGameObject(), "Sparks", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
    auto* child = childObject->AddComponent<UIParticleSystem>();
    child->Bursts = {{0.0f, 5}};
    child->Looping = true;
    child->Duration = 0.5f;
    child->LifetimeMin = child->LifetimeMax = 100.0f;
    parent->Play();                               // with children
    StepFrames(95, 0.02f);                        // 1.9 s: four cycles begun
    EXPECT_NEAR(parent->ParticleCount(), 38, 1);  // 20 per second, the fraction carried over
    EXPECT_EQ(child->ParticleCount(), 20);        // one burst at the start of every cycle
    parent->Stop(false);
    EXPECT_TRUE(child->IsPlaying());
    parent->Stop();
    EXPECT_FALSE(child->IsPlaying());
}

}  // namespace
