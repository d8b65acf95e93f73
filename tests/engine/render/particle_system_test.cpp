// CPU particle simulation: emission, lifetime, stop actions, children, steering through Get/SetParticles.
#include "engine/render/particle_system.h"

#include "engine/render/render_system.h"
#include "support/test_world.h"

namespace {
using engine::ParticleSystem;
using engine::Vector3;

// The helpers here create a system at rest and then set it up for a single burst. Tests set the
// remaining fields before calling Play and step the world by hand.
class ParticleSystemTest : public derby::test::WorldTest {
protected:
    ParticleSystem* AddSystem(const std::string& name = "Fx", engine::Transform* parent = nullptr) {
        auto* go = World().CreateGameObject(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        // Added to a live object it starts playing at once (play on awake); tests start from rest.
        ps->Stop(false, engine::ParticleStopBehavior::StopEmittingAndClear);
        return ps;
    }
    // Emits one burst at time zero and does not loop. The cycle still lasts a full second, so with
    // a shorter lifetime the system goes on being alive after its particles are gone, until the
    // second is over.
    static void OneShot(ParticleSystem* ps, int burst, float lifetime) {
        ps->Looping = false;
        ps->Duration = 1.0f;
        ps->RateOverTime = 0.0f;
        ps->Bursts = {{0.0f, burst}};
        ps->StartLifetime = lifetime;
    }
};

TEST_F(ParticleSystemTest, BurstsAndRateEmitTheirCountsAndParticlesDieAtTheirLifetime) {
    struct Case {
        const char* Name;
        float Rate;
        std::vector<engine::Burst> Bursts;
        float Seconds;
        int Expected;
    };
    // The later fields of a burst are its number of cycles and the interval between them: 4
    // particles at 0, 0.1 and 0.2 s make 12 by 0.35 s. The rate case gives 20 * 0.5 = 10.
    const Case cases[] = {
        {"burst at start", 0, {{0.0f, 7}}, 0.1f, 7},
        {"burst later, not yet", 0, {{0.5f, 7}}, 0.4f, 0},
        {"burst later, reached", 0, {{0.5f, 7}}, 0.6f, 7},
        {"three cycles", 0, {{0.0f, 4, 3, 0.1f}}, 0.35f, 12},
        {"rate 20 per second for half a second", 20, {}, 0.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* ps = AddSystem();
        ps->PlayOnAwake = false;
        ps->Looping = false;
        ps->Duration = 2.0f;
        // Longer than the longest case runs, so no particle dies and the live count equals the
        // number emitted.
        ps->StartLifetime = 5.0f;
        ps->RateOverTime = c.Rate;
        ps->Bursts = c.Bursts;
        ps->Play();
        StepSeconds(c.Seconds, 0.02f);
        // Bursts must match exactly. A steady rate may be one off, depending on how its fractions
        // fall on the frame steps.
        EXPECT_NEAR(ps->ParticleCount(), c.Expected, c.Rate > 0 ? 1 : 0);
        World().DestroyImmediate(ps->GetGameObject());
    }

    auto* ps = AddSystem();
    OneShot(ps, 5, 0.5f);
    ps->Play();
    StepSeconds(0.3f, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 5);
    EXPECT_TRUE(ps->IsAlive());
    // This brings the total to 1.8 s, past both the lifetime of 0.5 s and the cycle of 1 s; the
    // system must then end without a call to Stop.
    StepSeconds(1.5f, 0.02f);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleSystemTest, MotionFollowsSpeedGravityAndSimulationSpace) {
    for (auto space : {engine::SimulationSpace::World, engine::SimulationSpace::Local}) {
        auto* ps = AddSystem();
        OneShot(ps, 1, 10.0f);
        // A point shape emits from the emitter's exact position along its forward, so the expected
        // numbers below need no tolerance for spread.
        ps->Shape = engine::ParticleShape::Point;
        ps->StartSpeed = 2.0f;
        ps->GravityModifier = 1.0f;
        ps->Space = space;
        // The move has to come before Play: in world space a particle keeps the place where it was
        // emitted, which is the 10 checked below.
        ps->GetTransform()->SetPosition({10, 0, 0});
        ps->Play();
        StepFrame(0.02f);
        ps->Simulate(1.0f);  // one more second, by hand
        ASSERT_EQ(ps->ParticleCount(), 1);
        const engine::Particle& p = ps->Particles()[0];
        // Along the system's forward at 2 units/s, falling under gravity.
        EXPECT_NEAR(p.Velocity.z, 2.0f, 1e-4);
        EXPECT_NEAR(p.Velocity.y, -9.81f, 1e-3);  // emitted at the end of the first step
        // Moving the emitter afterwards carries local particles along, not world ones.
        ps->GetTransform()->SetPosition({20, 0, 0});
        // Speed and gravity act along Z and Y only, so X shows nothing but the effect of the
        // simulation space.
        const float x = ps->WorldPosition(p).x;
        EXPECT_NEAR(x, space == engine::SimulationSpace::World ? 10.0f : 20.0f, 1e-4);
        World().DestroyImmediate(ps->GetGameObject());
    }
}

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticles) {
    // Every run has a world of its own, so the seed is the only thing that differs between runs.
    // Play is not called: a system added to a live object starts by itself.
    auto run = [](uint32_t seed) {
        engine::WorldOptions options;
        options.Seed = seed;
        engine::World world(std::move(options));
        auto* ps = world.CreateGameObject("Fx")->AddComponent<ParticleSystem>();
        ps->Shape = engine::ParticleShape::Sphere;
        // A pair gives a range to draw from. Without random speeds and sizes there would be less
        // for the seed to change.
        ps->StartSpeed = {1.0f, 5.0f};
        ps->StartSize = {0.1f, 0.5f};
        ps->RateOverTime = 50.0f;
        world.StepSeconds(0.5f);
        std::vector<float> values;
        for (const auto& p : ps->Particles()) {
            values.push_back(p.Position.x);
            values.push_back(p.StartSize);
        }
        return values;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
    // Two empty lists would also be equal, so the first check means something only if particles
    // were emitted.
    EXPECT_FALSE(run(3).empty());
}

TEST_F(ParticleSystemTest, StopActionsDestroyOrNotifyOnceWhenTheLastParticleDies) {
    auto* destroyed = AddSystem("Destroyed");
    OneShot(destroyed, 3, 0.2f);
    destroyed->StopAction = engine::ParticleStopAction::Destroy;
    destroyed->Play();
    auto* notified = AddSystem("Notified");
    OneShot(notified, 3, 0.2f);
    notified->StopAction = engine::ParticleStopAction::Callback;
    int calls = 0;
    notified->OnStopped.Add([&](ParticleSystem* ps) {
        EXPECT_EQ(ps, notified);
        ++calls;
    });
    notified->Play();
    StepSeconds(0.5f, 0.02f);
    // The particles died at 0.2 s, yet the stop must wait for the cycle to finish as well. Both
    // conditions have passed by 1.5 s, after the next steps.
    EXPECT_EQ(calls, 0) << "the one-second cycle is not over yet";
    StepSeconds(1.0f, 0.02f);
    // Looked up by name because the pointer kept above refers to a destroyed object by now and
    // must not be used.
    EXPECT_EQ(World().Find("Destroyed"), nullptr);
    EXPECT_EQ(calls, 1);
    StepSeconds(0.5f, 0.02f);
    EXPECT_EQ(calls, 1) << "once per stop";
    // Played again and stopped with clearing: notified at once.
    notified->Play();
    StepFrame(0.02f);
    ASSERT_GT(notified->ParticleCount(), 0);
    // Clearing leaves no particle to wait for, so the callback runs inside this call and the count
    // is right without another step.
    notified->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(notified->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayStopAndClearReachChildrenWhenAsked) {
    auto* parent = AddSystem("Parent");
    auto* child = AddSystem("Child", parent->GetTransform());
    for (auto* ps : {parent, child}) {
        ps->PlayOnAwake = false;
        ps->RateOverTime = 100.0f;
        ps->StartLifetime = 10.0f;
    }
    // The flag decides whether the call also goes to systems on child objects.
    parent->Play(false);
    EXPECT_TRUE(parent->IsPlaying());
    EXPECT_FALSE(child->IsPlaying());
    // The parent is already playing, and the call must still reach the child.
    parent->Play(true);
    EXPECT_TRUE(child->IsPlaying());
    StepSeconds(0.2f, 0.02f);
    EXPECT_GT(child->ParticleCount(), 0);
    parent->Stop(false);
    // A plain stop ends emission but leaves live particles to run out their 10 seconds, so the
    // system counts as alive until Clear removes them.
    EXPECT_TRUE(parent->IsAlive(false)) << "stopped emitting, particles left";
    parent->Clear(false);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true)) << "the child still plays";
    parent->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(parent->IsAlive(true));
    EXPECT_EQ(child->ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, LiveParticlesCanBeReadSteeredAndKilled) {
    auto* ps = AddSystem();
    OneShot(ps, 10, 5.0f);
    ps->Play();
    // The burst is emitted in the first frame and ages in the second, which is why the age ratio
    // below is above zero.
    StepFrames(2, 0.02f);
    std::vector<engine::Particle> buffer(4);
    EXPECT_EQ(ps->GetParticles(buffer.data(), 4), 4) << "only as many as the buffer holds";
    buffer.resize(10);
    ASSERT_EQ(ps->GetParticles(buffer.data(), 10), 10);
    buffer[0].Velocity = {0, 100, 0};
    buffer[1].RemainingLifetime = 0.0f;  // killed
    // Writing back drops entries with no lifetime left, so 10 become 9, and the survivors keep
    // their order: the steered particle is still first.
    ps->SetParticles(buffer.data(), 10);
    EXPECT_EQ(ps->ParticleCount(), 9);
    EXPECT_EQ(ps->Particles()[0].Velocity, Vector3(0, 100, 0));
    EXPECT_GT(ps->Particles()[0].AgeRatio(), 0.0f);
    // Size and colour over life follow the age.
    ps->SizeOverLifetimeEnabled = true;
    ps->SizeOverLifetime = engine::Curve::Linear(1.0f, 0.0f);
    ps->ColorOverLifetimeEnabled = true;
    ps->ColorOverLifetime = engine::Gradient::Of(engine::Color::White(), engine::Color::Clear());
    // A copy with chosen values, so the live particle is not changed. With 1 s left of 2 s the age
    // ratio is 0.5; the curve gives 0.5 * 2 = 1 for the size and the gradient gives an alpha of
    // 0.5.
    engine::Particle half = ps->Particles()[0];
    half.StartLifetime = 2.0f;
    half.RemainingLifetime = 1.0f;
    half.StartSize = 2.0f;
    EXPECT_FLOAT_EQ(ps->CurrentSize(half), 1.0f);
    EXPECT_FLOAT_EQ(ps->CurrentColor(half).a, 0.5f);
}

TEST_F(ParticleSystemTest, RenderListGetsOneBillboardPerLiveParticle) {
    auto* cam = World().CreateGameObject("Camera");
    cam->AddComponent<engine::Camera>();
    auto* ps = AddSystem();
    OneShot(ps, 6, 5.0f);
    ps->Play();
    StepFrame(0.02f);
    auto& rs = World().GetSystem<engine::RenderSystem>();
    rs.Gather();
    // All particles of one system share a single batch, and its count carries the number of
    // billboards.
    ASSERT_EQ(rs.FrameList().BillboardBatches.size(), 1u);
    EXPECT_EQ(rs.FrameList().BillboardBatches[0].Count, 6u);
    EXPECT_EQ(rs.LastStats().Billboards, 6);
}

}  // namespace

namespace {

// What a world that draws nothing must keep of a particle system: its timeline, frame by frame.
struct Timeline {
    // One entry per frame, unlike the per-particle lists below.
    std::vector<int> Counts;
    std::vector<bool> Alive;
    // Every live particle adds one entry each frame, in the system's order, so 6 particles living
    // for 3 frames give 18. Positions and velocities are not recorded, so a difference in them
    // does not fail the comparison.
    std::vector<float> Lifetimes, Sizes, Rotations, Reds;
    std::vector<uint32_t> Seeds;
    // Stays at -1 if the system never reports that it stopped.
    int StoppedAtFrame = -1;
    uint32_t WorldDrawAfter = 0;  // the world's own generator is not touched either way
    // Compares member by member with exact float equality, so even a rounding difference between
    // two runs counts as a difference.
    bool operator==(const Timeline&) const = default;
};

// Plays the same effect in a fresh world with a fixed seed and records it for 90 frames. The runs
// being compared may differ only in the drawing flag, so anything new that is set here must apply
// to both.
Timeline RunTimeline(engine::ParticleShape shape, bool drawing) {
    engine::WorldOptions options;
    options.Seed = 11;
    engine::World world(std::move(options));
    // Set before the particle system exists, so no frame of it is simulated under the other
    // setting.
    world.GetSystem<engine::RenderSystem>().SetDrawing(drawing);
    auto* go = world.CreateGameObject("Fx");
    go->GetTransform()->SetPosition({3.0f, 1.0f, -2.0f});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Shape = shape;
    ps->Space = engine::SimulationSpace::World;
    ps->Looping = false;
    ps->Duration = 0.6f;
    ps->RateOverTime = 40.0f;
    ps->Bursts = {{0.0f, 6}, {0.3f, 4}};
    // Ranges rather than fixed values make each particle depend on random draws; if one mode
    // skipped a draw, later values would shift and the comparison would show it.
    ps->StartLifetime = {0.1f, 0.7f};
    ps->StartSpeed = {1.0f, 6.0f};
    ps->StartSize = {0.2f, 0.9f};
    ps->StartRotation = {0.0f, 90.0f};
    ps->StartColorMin = engine::Color(0.1f, 0.2f, 0.3f, 1.0f);
    ps->StartColorMax = engine::Color(0.9f, 0.8f, 0.7f, 1.0f);
    ps->GravityModifier = 1.0f;
    ps->StopAction = engine::ParticleStopAction::Callback;
    Timeline t;
    int frame = 0;
    // The callback captures the frame counter by reference, which is why that is declared outside
    // the loop: it then reads the frame being stepped.
    ps->OnStopped.Add([&](ParticleSystem*) { t.StoppedAtFrame = frame; });
    ps->Play();
    // At 60 steps a second this is 1.5 s. The cycle of 0.6 s plus the longest lifetime of 0.7 s
    // ends by about 1.3 s, so the stop falls within the run.
    for (frame = 0; frame < 90; ++frame) {
        if (frame == 20) ps->Emit(5);  // as a contact's sparks are emitted by game code
        world.Step(1.0f / 60.0f);
        t.Counts.push_back(ps->ParticleCount());
        t.Alive.push_back(ps->IsAlive());
        for (const auto& p : ps->Particles()) {
            t.Lifetimes.push_back(p.RemainingLifetime);
            t.Sizes.push_back(p.StartSize);
            t.Rotations.push_back(p.Rotation);
            t.Reds.push_back(p.StartColor.r);
            t.Seeds.push_back(p.RandomSeed);
        }
    }
    // The next number depends on how many were drawn before it, so equal values show that both
    // runs left the world's generator in the same state.
    t.WorldDrawAfter = world.GetRandom().NextU32();
    return t;
}

TEST(ParticleSystemUnseenTest, AWorldThatDrawsNothingKeepsTheSameTimelineForEveryShape) {
    for (const auto shape : {engine::ParticleShape::Point, engine::ParticleShape::Sphere,
                             engine::ParticleShape::Hemisphere, engine::ParticleShape::Cone}) {
        SCOPED_TRACE(static_cast<int>(shape));
        const Timeline drawn = RunTimeline(shape, true);
        const Timeline unseen = RunTimeline(shape, false);
        // Guards against two timelines that match only because almost nothing was emitted.
        EXPECT_GT(drawn.Lifetimes.size(), 100u);
        EXPECT_GE(drawn.StoppedAtFrame, 0) << "the system stops within the run";
        EXPECT_TRUE(drawn == unseen);
        // The comparison of whole timelines can only report that they differ; these two checks
        // repeat parts of it so that a failure prints the values.
        EXPECT_EQ(drawn.Counts, unseen.Counts);
        EXPECT_EQ(drawn.StoppedAtFrame, unseen.StoppedAtFrame);
    }
}

}  // namespace
