// The car sound engine on the real car templates (real physics, the null audio device), with the real
// sound list and ids.
#include <gtest/gtest.h>

#include "engine/storage/resources.h"
#include "fx/sound_manager.h"
#include "support/temp_dir.h"
#include "vehicles/car_fixture.h"
#include "vehicles/car_sound_engine.h"

namespace {

using derby::test::CarTest;
using engine::AudioSource;

// Fixture for the car sound tests. The constructor builds the sound manager and its sound list
// before a test spawns cars, Place sets up one or two cars, and Playing counts voices on the
// manager's sources, so the assertions look at what is really sounding.
class CarSoundEngineTest : public CarTest {
protected:
    CarSoundEngineTest() {
        auto* go = World().CreateGameObject("SoundManager");
        m_sounds = go->AddComponent<Vosk::Sound::SoundManager>();
        m_sounds->m_soundList = Vosk::Sound::SharedSoundBank(World()).LoadSoundList(World().GetResources());
    }
    // The player's car at the origin and, when `distance` > 0, a computer car that far along +x; both
    // eligible, both told who the player is. Steps one frame (starts).
    void Place(float distance, const std::string& id = "car_rally") {
        m_player = SpawnCar(id, {0, 0, 0});
        m_player->SetPlayer(true);
        // A distance of 0 leaves this null, so loops over both cars have to skip a null entry.
        m_other = distance > 0.0f ? SpawnCar(id, {distance, 0, 0}) : nullptr;
        for (Car* car : {m_player, m_other}) {
            if (!car) continue;
            Sound(car)->SetPlayerCar(m_player);
            Sound(car)->SetEligibility(true);
        }
        StepFrame();
    }
    static CarSoundEngine* Sound(Car* car) { return car->GetSoundEngine(); }
    // Voices of the ids now playing.
    int Playing(std::initializer_list<const char*> ids) const {
        int count = 0;
        for (const char* id : ids)
            for (AudioSource* s : m_sounds->GetSourcesObject(id)->GetComponents<AudioSource>())
                count += s->IsPlaying();
        return count;
    }
    Vosk::Sound::SoundManager* m_sounds = nullptr;
    Car* m_player = nullptr;
    Car* m_other = nullptr;
};

TEST_F(CarSoundEngineTest, TemplatesCarryTheirProfileAndTwoSources) {
    struct Case {
        const char* car;
        const char* profile;
    };
    for (Case c :
         {Case{"car_rally", "compact"}, Case{"car_muscle", "muscle"}, Case{"car_monster", "buggy"}}) {
        SCOPED_TRACE(c.car);
        Car* car = SpawnCar(c.car, {0, 0, 0});
        StepFrame();
        CarSoundEngine* sound = Sound(car);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->m_soundProfile.Name, c.profile);
        ASSERT_NE(sound->GetEngineSource(), nullptr);
        ASSERT_NE(sound->GetDriftSource(), nullptr);
        EXPECT_EQ(sound->GetEngineSource()->GetGameObject()->GetName(), "EngineSource");
        EXPECT_EQ(sound->GetDriftSource()->GetClip(), sound->m_soundProfile.Drift);
        EXPECT_FALSE(sound->IsEligible());  // until the cars manager says otherwise
        // Each template spawns at the same origin, so the car has to be gone before the next one
        // arrives.
        engine::Destroy(car->GetGameObject());
        StepFrame();
    }
    EXPECT_EQ(m_log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(CarSoundEngineTest, VolumeFallsWithTheSquaredDistanceToThePlayer) {
    struct Case {
        float distance;      // 0: the player's own car
        float engineFactor;  // engine volume / profile volume
        float impactVolume;  // big impact volume before the asset's own volume; 0: not played
    };
    // Engine volume is expected at 250 over the squared distance: 0.625 at 20, 0.1 at 50, 0.025 at
    // 100. One-shots scale by 1000 over it, and only once it passes 1000, so at 20 the engine is
    // already quieter while the impact keeps its full 0.4. At 100 the impact would be 0.4 * 0.1 =
    // 0.04.
    const Case cases[] = {
        {0.0f, 1.0f, 0.4f},
        {20.0f, 250.0f / 400.0f, 0.4f},     // squared distance 400 < 1000: no attenuation of one-shots
        {50.0f, 250.0f / 2500.0f, 0.16f},   // 0.4 / 2.5
        {100.0f, 250.0f / 10000.0f, 0.0f},  // 0.4 / 10 is under the 0.05 floor: not played
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Place(c.distance);
        Car* car = c.distance > 0.0f ? m_other : m_player;
        CarSoundEngine* sound = Sound(car);
        StepFrame();
        const float profileVolume = sound->m_soundProfile.Volume;
        // The tolerance is one percent of the expected value, so the far car is checked as
        // strictly as the player's own.
        EXPECT_NEAR(sound->GetEngineSource()->GetVolume(), profileVolume * c.engineFactor,
                    profileVolume * c.engineFactor * 0.01f);
        EXPECT_TRUE(sound->GetEngineSource()->IsPlaying());

        // Has to run before StartGame, because the same call further down is expected to return a
        // source for the near cars.
        EXPECT_EQ(sound->PlayFxAtDistance("impact1", 0.4f), nullptr);  // not playing yet: silent
        for (Car* each : {m_player, m_other})
            if (each) each->StartGame();
        AudioSource* impact = sound->PlayFxAtDistance("impact1", 0.4f);
        if (c.impactVolume > 0.0f) {
            ASSERT_NE(impact, nullptr);
            EXPECT_NEAR(impact->GetVolume(), c.impactVolume * 1.0f /* asset volume */,
                        c.impactVolume * 0.01f);
        } else {
            EXPECT_EQ(impact, nullptr);
        }
        // Stops the voice so that it does not carry over into the next distance.
        m_sounds->StopSound("impact1");
        // Place only overwrites the two pointers, so the old cars must be destroyed here or they
        // would stay in the world beside the next pair.
        for (Car* each : {m_player, m_other})
            if (each) engine::Destroy(each->GetGameObject());
        StepFrame();
    }
}

TEST_F(CarSoundEngineTest, ImpactsWithinAQuarterSecondPlayOneSoundAndEachDropsTheEngineNote) {
    Place(10.0f);
    m_other->StartGame();
    m_player->StartGame();
    CarSoundEngine* sound = Sound(m_other);
    PilotOf(m_other)->Speed = 1.0f;
    // One second at full throttle brings the engine note up to 1.0, a known level for the impacts
    // to cut.
    StepSeconds(1.0f);
    ASSERT_FLOAT_EQ(sound->GetCurrentSpeed(), 1.0f);

    const auto impacts = {"impact1", "impact2"};
    sound->ApplyImpact(true);
    // Short enough to stay inside the quarter-second lock opened by the first impact.
    StepSeconds(0.1f);
    // Read after the pause, since the note can change between frames. No frame runs between here
    // and the check below, so only the two impacts alter it.
    const float afterFirst = sound->GetCurrentSpeed();
    sound->ApplyImpact(true);
    sound->ApplyImpact(false);
    // Two impacts, each dividing by 3: a note of 0.45 would drop to 0.15 and then to 0.05.
    EXPECT_NEAR(sound->GetCurrentSpeed(), afterFirst / 9.0f, 1e-6f);  // divided by 3 even while locked
    EXPECT_EQ(Playing(impacts), 1);
    // The small impact fell inside the lock opened by a big one, so the lock is shared by both
    // kinds.
    EXPECT_EQ(Playing({"impact-small1", "impact-small2"}), 0);
    EXPECT_TRUE(sound->IsImpactLocked());

    StepSeconds(0.2f);  // 0.3 s after the first: unlocked
    // Only 0.2 s have passed since the two locked impacts, so this also shows that impacts during
    // the lock do not extend it.
    EXPECT_FALSE(sound->IsImpactLocked());
    sound->ApplyImpact(false);
    EXPECT_EQ(Playing({"impact-small1", "impact-small2"}), 1);
}

TEST_F(CarSoundEngineTest, IdleLoopUpToATenthOfFullSpeedThenTheDrivingLoop) {
    Place(0.0f);
    CarSoundEngine* sound = Sound(m_player);
    struct Case {
        float speed;
        bool driving;
    };
    AudioSource* engineSource = sound->GetEngineSource();
    // 0.1 itself still counts as idle. It comes again after 1.0 to check the way back from the
    // driving loop, not just the way up.
    for (Case c :
         {Case{0.0f, false}, Case{0.1f, false}, Case{0.11f, true}, Case{1.0f, true}, Case{0.1f, false}}) {
        SCOPED_TRACE(c.speed);
        m_player->SetSpeed(c.speed);
        StepFrame();
        EXPECT_EQ(engineSource->GetClip(),
                  c.driving ? sound->m_soundProfile.EngineOn : sound->m_soundProfile.EngineOff);
        EXPECT_TRUE(engineSource->IsPlaying());
    }
    // The same loop is not restarted from frame to frame.
    const float before = engineSource->GetTime();
    // Ten frames are about 0.17 s at 60 frames per second. A loop restarted on every frame would
    // stay near its beginning and miss the 0.05 s margin.
    StepFrames(10);
    EXPECT_GT(engineSource->GetTime(), before + 0.05f);

    // An ineligible car stops its engine and lets go of the clip.
    sound->SetEligibility(false);
    StepFrame();
    EXPECT_FALSE(engineSource->IsPlaying());
    EXPECT_EQ(engineSource->GetClip(), nullptr);
}

TEST_F(CarSoundEngineTest, InTheAirTheEngineRevsThreeTimesAsFast) {
    // A car over the arena floor, and one far beside it with nothing below.
    Place(0.0f);
    // Same template and same eligibility as the player's car, so ground contact is the difference
    // being measured.
    Car* flying = SpawnCar("car_rally", {5000, 0, 0});
    Sound(flying)->SetPlayerCar(m_player);
    Sound(flying)->SetEligibility(true);
    StepFrame();
    ASSERT_TRUE(m_player->OnGround());
    ASSERT_FALSE(flying->OnGround());
    const float rate = Sound(m_player)->m_soundProfile.AccelerationPerSecond;
    const float start = Sound(m_player)->GetCurrentSpeed();
    // Both rises are measured from one start value, so the two engines must begin level.
    ASSERT_EQ(Sound(flying)->GetCurrentSpeed(), start);
    m_player->SetSpeed(1.0f);
    flying->SetSpeed(1.0f);
    // Kept short so that the faster ramp is still climbing towards 1.0 when it is read. With a
    // rate of 2 per second the rises would be 0.2 on the ground and 0.6 in the air.
    const float seconds = 0.1f;
    StepSeconds(seconds);
    EXPECT_NEAR(Sound(m_player)->GetCurrentSpeed() - start, rate * seconds, 1e-3f);
    EXPECT_NEAR(Sound(flying)->GetCurrentSpeed() - start, 3.0f * rate * seconds, 1e-3f);
}

TEST_F(CarSoundEngineTest, DriftSquealsOnlyAboveNineTenths) {
    Place(20.0f);
    struct Case {
        float amount;
        bool squeal;
    };
    for (Car* car : {m_player, m_other}) {
        // The car must be moving forward, because at speed 0 even the full amount stays silent.
        car->SetSpeed(0.5f);
        CarSoundEngine* sound = Sound(car);
        AudioSource* drift = sound->GetDriftSource();
        // The player's drift volume is a third of the amount and another car's a sixth: 0.95 gives
        // about 0.317 and 0.158.
        const float share = car->IsPlayer() ? 3.0f : 6.0f;
        // 0.9 is tried on the way up and again after 0.95, so the squeal must also stop when the
        // amount falls back to the limit.
        for (Case c :
             {Case{0.5f, false}, Case{0.9f, false}, Case{0.95f, true}, Case{0.9f, false}, Case{1.0f, true}}) {
            SCOPED_TRACE(std::to_string(c.amount) + (car->IsPlayer() ? " player" : " other"));
            sound->ResolveDriftSound(c.amount);
            EXPECT_EQ(drift->IsPlaying(), c.squeal);
            // The volume follows the amount even while the source is silent.
            EXPECT_FLOAT_EQ(drift->GetVolume(), c.amount / share);
        }
        // Reversing or standing still: no squeal, whatever the amount.
        car->SetSpeed(0.0f);
        sound->ResolveDriftSound(1.0f);
        EXPECT_FALSE(drift->IsPlaying());
    }
}

TEST_F(CarSoundEngineTest, ABigCarAtFullEngineSpeedPitchesThreeQuarters) {
    struct Case {
        bool big;
        float pitch;
    };
    Place(0.0f);
    CarSoundEngine* sound = Sound(m_player);
    sound->m_soundProfile.EnginePitchRange = {0.5f, 2.0f};  // the default range
    m_player->SetSpeed(1.0f);
    // Lets the engine speed settle at 1.0, where the pitch is the top of the range: 2.0 normally,
    // and 2.0 * 0.75 = 1.5 for a big car.
    StepSeconds(1.0f);
    ASSERT_FLOAT_EQ(sound->GetCurrentSpeed(), 1.0f);
    for (Case c : {Case{false, 2.0f}, Case{true, 1.5f}}) {
        SCOPED_TRACE(c.big);
        const float scale = c.big ? 1.5f : 1.0f;
        // Size is read from the collider's scale, so scaling it is enough to turn the car big; the
        // assertion below confirms that.
        m_player->GetCarCollider()->GetTransform()->SetLocalScale({scale, scale, scale});
        StepFrame();
        ASSERT_EQ(m_player->IsBigSized(), c.big);
        EXPECT_FLOAT_EQ(sound->GetEngineSource()->GetPitch(), c.pitch);
    }
}

TEST_F(CarSoundEngineTest, HornExplosionAndBonusSoundsPlayTheirIdsOnlyWhilePlaying) {
    Place(0.0f);
    CarSoundEngine* sound = Sound(m_player);
    sound->Explode();
    sound->Honk();
    EXPECT_EQ(Playing({"explosion1", "explosion2", sound->m_soundProfile.Horn.c_str()}), 0);
    m_player->StartGame();
    sound->Explode();
    sound->Honk();
    sound->PlayBullet();
    sound->PlayReload();
    sound->PlayRepair();
    sound->PlaySizeUp();
    sound->PlayChains();
    // One explosion plays one of the two variants, so the count over both ids is 1.
    EXPECT_EQ(Playing({"explosion1", "explosion2"}), 1);
    for (const char* id :
         {sound->m_soundProfile.Horn.c_str(), "bullet", "reload", "repair", "bassdrop", "chains"})
        EXPECT_EQ(Playing({id}), 1) << id;
    EXPECT_EQ(m_log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(CarSoundEngineTest, FewerThanTwoSourcesIsReportedAndStaysSilent) {
    engine::GameObject* root = World().CreateGameObject("Broken");
    // Kept inactive while it is assembled, so the sound component wakes only at SetActive(true),
    // with its single source already in place.
    root->SetActive(false);
    engine::GameObject* node = root->AddChild("Sound");
    node->AddChild("EngineSource")->AddComponent<AudioSource>()->SetPlayOnAwake(false);
    auto* sound = node->AddComponent<CarSoundEngine>();
    root->SetActive(true);
    EXPECT_TRUE(m_log.Contains(engine::LogLevel::Error, "needs two audio sources"));
    sound->SetEligibility(true);
    sound->ResolveDriftSound(1.0f);
    sound->ResolveEngineSound(0.1f);  // no car above: stopped, harmless
    sound->ApplyImpact(true);
    // The lone source takes the engine role and the drift role stays null, so the calls above also
    // exercise a missing drift source.
    EXPECT_EQ(sound->GetDriftSource(), nullptr);
    EXPECT_FALSE(sound->GetEngineSource()->IsPlaying());
}

}  // namespace
