// The car sensor field: its box test against Bullet's own, and what the computer pilots' sensors hear
// through it in a real match.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_fixture.h"
#include "engine/physics/physics_queries.h"
#include "game/match_fixture.h"
#include "pilots/car_sensor.h"
#include "vehicles/car_sensor_field.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
namespace Math = engine::Math;

CarSensorField::Box FieldBox(const Vector3& center, const Quaternion& rotation, const Vector3& size) {
    CarSensorField::Box box;
    box.Center = center;
    box.Half = 0.5f * size;
    for (int i = 0; i < 3; ++i) {
        Vector3 axis(0.0f);
        axis[i] = 1.0f;
        box.Axes[i] = rotation * axis;
    }
    return box;
}

// Random pairs of boxes around the touching distance, turned about the vertical and tilted a little as
// cars are: the field must call a pair overlapping when Bullet finds a penetration. Pairs within 0.002 of
// touching (where rounding decides) are left out.
class SensorBoxTest : public derby::test::PhysicsTest {};

TEST_F(SensorBoxTest, AgreesWithBulletsBoxTest) {
    std::mt19937 random(17);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    int overlapping = 0, apart = 0, tested = 0, disagreeing = 0;
    for (int i = 0; i < 400; ++i) {
        const Vector3 sizeA(uniform(0.5f, 4.0f), uniform(0.5f, 2.0f), uniform(1.0f, 10.0f));
        const Vector3 sizeB(uniform(0.5f, 4.0f), uniform(0.5f, 2.0f), uniform(1.0f, 10.0f));
        const Quaternion rotA = Math::Euler(uniform(-10, 10), uniform(-180, 180), uniform(-10, 10));
        const Quaternion rotB = Math::Euler(uniform(-10, 10), uniform(-180, 180), uniform(-10, 10));
        const float reach = 0.5f * (Math::Magnitude(sizeA) + Math::Magnitude(sizeB));
        const Vector3 at(uniform(-reach, reach), uniform(-1.0f, 1.0f), uniform(-reach, reach));
        const CarSensorField::Box boxA = FieldBox({0, 0, 0}, rotA, sizeA);
        const bool grown = CarSensorField::Overlap(boxA, FieldBox(at, rotB, sizeB + Vector3(0.004f)));
        const bool shrunk = CarSensorField::Overlap(boxA, FieldBox(at, rotB, sizeB - Vector3(0.004f)));
        if (grown != shrunk) continue;
        Vector3 direction;
        float distance = 0.0f;
        engine::GameObject* a = MakeBox("A", {0, 100, 0}, sizeA);
        engine::GameObject* b = MakeBox("B", {0, 200, 0}, sizeB);
        const bool bullet = engine::Physics::ComputePenetration(
            *a->GetComponent<engine::Collider>(), {0, 0, 0}, rotA, *b->GetComponent<engine::Collider>(), at,
            rotB, direction, distance);
        engine::DestroyImmediate(a);
        engine::DestroyImmediate(b);
        if (CarSensorField::Overlap(boxA, FieldBox(at, rotB, sizeB)) != bullet) ++disagreeing;
        ++tested;
        (bullet ? overlapping : apart) += 1;
    }
    // Bullet's box-box routine is itself approximate where two edges cross (2 of these 400 pairs, both
    // overlapping by the exact test and missed by Bullet); in whole matches the two answers of a sensor
    // differed in 10 of 650,000 reads.
    EXPECT_LE(disagreeing, tested / 100);
    EXPECT_GT(tested, 350);
    EXPECT_GT(overlapping, 80);
    EXPECT_GT(apart, 80);
}

class CarSensorFieldTest : public derby::test::MatchTest {
protected:
    void SetUp() override {
        MatchTest::SetUp();
        SetLevel(4, {"car_rally"});
        EnterGame();
        Cars().StartGame();
        StepSeconds(0.5f);
        m_ai = Cars().GetCars()[1];
        m_sensor =
            m_ai->GetSensorsRoot()->Find("SensorFar/SensorFront")->GetGameObject()->GetComponent<CarSensor>();
        // The other cars in a row near the centre of the arena, far from the computer car on the spawn
        // circle and out of its sensors.
        for (size_t i = 0; i < Cars().GetCars().size(); ++i) {
            if (i == 1) continue;
            Cars().GetCars()[i]->GetRollingSphere()->SetPosition(Vector3(-15.0f + 10.0f * i, 0.7f, 0.0f));
        }
        StepFixed();
        m_sensor->Reset();
    }
    // Puts `car` `ahead` units in front of the computer car and `right` to its side.
    void Place(Car* car, float ahead, float right) {
        Vector3 heading = m_ai->GetDirection();
        heading.y = 0.0f;
        heading = Math::Normalized(heading);
        const Vector3 side = Math::Cross(Math::Up, heading);
        car->GetRollingSphere()->SetPosition(m_ai->GetPosition() + heading * ahead + side * right +
                                             Vector3(0, 0.7f, 0));
    }
    // Frames until at least one fixed step has run on the new poses (the model follows its sphere in Update).
    void StepFixed() { StepFrames(3); }
    static uint64_t TriggerId(Car* car) {
        return car->GetCarModel()
            ->Find("CarTrigger")
            ->GetGameObject()
            ->GetComponent<engine::Collider>()
            ->GetPhysicsId();
    }
    Car* m_ai = nullptr;
    CarSensor* m_sensor = nullptr;
};

TEST_F(CarSensorFieldTest, ACarEnteringAndLeavingTheBoxIsHeardAndADeadOneOnlyWhenItLeaves) {
    Car* target = Cars().GetCars()[2];
    Place(target, 8.0f, 0.0f);
    StepFixed();
    EXPECT_TRUE(m_sensor->InCar()) << "entered";
    Place(target, 30.0f, 0.0f);
    StepFixed();
    EXPECT_FALSE(m_sensor->InCar()) << "left";

    target->Kill();
    Place(target, 8.0f, 0.0f);
    StepFixed();
    EXPECT_FALSE(m_sensor->InCar()) << "a dead car does not count";
}

// Within one step a sensor hears exits and enters in ascending order of the triggers' ids, as the physics
// dispatch raised them: when one car leaves as another arrives, the later id has the last word.
TEST_F(CarSensorFieldTest, OneCarLeavingAsAnotherArrivesResolvesInTriggerIdOrder) {
    Car* first = Cars().GetCars()[2];
    Car* second = Cars().GetCars()[3];
    Place(first, 8.0f, 0.0f);
    StepFixed();
    ASSERT_TRUE(m_sensor->InCar());
    Place(first, 30.0f, 0.0f);
    Place(second, 8.0f, 0.0f);
    StepFixed();
    EXPECT_EQ(m_sensor->InCar(), TriggerId(first) < TriggerId(second));
}

TEST_F(CarSensorFieldTest, ASwitchedOffSensorHearsNothingAndHearsAnewWhenBackOn) {
    Car* target = Cars().GetCars()[2];
    m_sensor->GetGameObject()->SetActive(false);
    Place(target, 8.0f, 0.0f);
    StepFixed();
    EXPECT_FALSE(m_sensor->InCar());
    m_sensor->GetGameObject()->SetActive(true);
    StepFixed();
    EXPECT_TRUE(m_sensor->InCar()) << "the car already inside enters again";
}

}  // namespace

namespace {

// A sensor that keeps the set of trigger boxes inside it, as the field reports them.
class ListeningSensor : public CarSensor {
public:
    void OnTriggerEnter(engine::Collider* other) override { Inside.insert(other); }
    void OnTriggerExit(engine::Collider* other) override { Inside.erase(other); }
    std::set<engine::Collider*> Inside;
};

// Six sensors of the sizes a car carries, sharing one anchor far from the origin, turned and scaled, among
// trigger boxes scattered around it: each sensor hears exactly the boxes the plain box test finds, from
// the grid's candidates gathered once for the six. Placements within 0.004 of touching, where rounding
// decides, are left out.
TEST_F(SensorBoxTest, EverySensorOfACarHearsTheBoxesTheBoxTestFinds) {
    engine::World& world = World();
    auto& field = world.GetSystem<CarSensorField>();
    engine::GameObject* anchor = world.CreateGameObject("SensorsRoot");
    anchor->GetTransform()->SetPosition({420.0f, 0.5f, -310.0f});
    anchor->GetTransform()->SetRotation(Math::Euler(0.0f, 37.0f, 0.0f));
    anchor->GetTransform()->SetLocalScale(Vector3(1.3f));
    struct Volume {
        Vector3 Center, Size;
    };
    const Volume volumes[] = {
        {{0, 1.0f, 7.95f}, {1.8f, 1.6f, 10.0f}},    {{-3.4f, 1.0f, 5.95f}, {3.0f, 1.6f, 8.0f}},
        {{3.4f, 1.0f, 5.95f}, {3.0f, 1.6f, 8.0f}},  {{0, 1.0f, 3.5f}, {1.8f, 1.6f, 2.5f}},
        {{-2.2f, 1.0f, 0.98f}, {2.0f, 1.6f, 3.0f}}, {{2.2f, 1.0f, 0.98f}, {2.0f, 1.6f, 3.0f}},
    };
    std::vector<ListeningSensor*> sensors;
    for (const Volume& v : volumes) {
        engine::GameObject* go = anchor->AddChild("Sensor");
        auto* sensor = go->AddComponent<ListeningSensor>();
        sensor->SetBox(v.Center, v.Size);
        field.AddSensor(sensor, anchor->GetTransform());  // one run sharing the anchor, as on a car
        sensors.push_back(sensor);
    }
    std::mt19937 random(23);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    std::vector<engine::BoxCollider*> triggers;
    for (int i = 0; i < 12; ++i) {
        engine::GameObject* go = MakeBox("CarTrigger", {0, -500, 0}, {1.8f, 1.3f, 3.9f});
        auto* box = go->GetComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        field.AddCarTrigger(box);
        triggers.push_back(box);
    }
    const Vector3 center = anchor->GetTransform()->GetPosition();
    int heard = 0, checked = 0;
    for (int round = 0; round < 60; ++round) {
        for (engine::BoxCollider* box : triggers) {
            box->GetTransform()->SetPosition(
                center + Vector3(uniform(-18, 18), uniform(-0.5f, 1.5f), uniform(-18, 18)));
            box->GetTransform()->SetRotation(Math::Euler(0.0f, uniform(-180, 180), 0.0f));
        }
        field.OnFixedStep(0.02f);
        for (ListeningSensor* sensor : sensors) {
            const engine::Transform& t = *sensor->GetTransform();
            for (engine::BoxCollider* box : triggers) {
                const auto boxAt = [&](float grow) {
                    return CarSensorField::WorldBox(*box->GetTransform(), box->GetCenter(),
                                                    box->GetSize() + Vector3(grow));
                };
                const auto sensorBox =
                    CarSensorField::WorldBox(t, sensor->GetBoxCenter(), sensor->GetBoxSize());
                const bool grown = CarSensorField::Overlap(sensorBox, boxAt(0.004f));
                if (grown != CarSensorField::Overlap(sensorBox, boxAt(-0.004f))) continue;
                ++checked;
                heard += grown ? 1 : 0;
                EXPECT_EQ(sensor->Inside.count(box) == 1, grown) << "round " << round;
            }
        }
    }
    EXPECT_GT(heard, 150);
    EXPECT_GT(checked, 4000);
}

}  // namespace

namespace {

// Sensors on one anchor and loose trigger boxes, stepped by the field directly (as the world would after
// each physics step).
class SensorRigTest : public derby::test::PhysicsTest {
protected:
    CarSensorField& Field() { return World().GetSystem<CarSensorField>(); }
    engine::GameObject* MakeAnchor(const Vector3& at, const Quaternion& rotation, const Vector3& scale) {
        engine::GameObject* anchor = World().CreateGameObject("SensorsRoot");
        anchor->GetTransform()->SetPosition(at);
        anchor->GetTransform()->SetRotation(rotation);
        anchor->GetTransform()->SetLocalScale(scale);
        return anchor;
    }
    ListeningSensor* AddSensor(engine::GameObject* anchor, const Vector3& at, const Vector3& center,
                               const Vector3& size, const Quaternion& rotation = Quaternion(1, 0, 0, 0)) {
        engine::GameObject* go = anchor->AddChild("Sensor");
        go->GetTransform()->SetLocalPosition(at);
        go->GetTransform()->SetLocalRotation(rotation);
        auto* sensor = go->AddComponent<ListeningSensor>();
        sensor->SetBox(center, size);
        Field().AddSensor(sensor, anchor->GetTransform());
        return sensor;
    }
    engine::BoxCollider* MakeTrigger(const Vector3& at, const Vector3& size) {
        auto* box = MakeBox("CarTrigger", at, size)->GetComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        Field().AddCarTrigger(box);
        return box;
    }
    static CarSensorField::Box SensorBox(const CarSensor* sensor, float grow = 0.0f) {
        return CarSensorField::WorldBox(*sensor->GetTransform(), sensor->GetBoxCenter(),
                                        sensor->GetBoxSize() + Vector3(grow));
    }
    static CarSensorField::Box TriggerBox(const engine::BoxCollider* box, float grow = 0.0f) {
        return CarSensorField::WorldBox(*box->GetTransform(), box->GetCenter(),
                                        box->GetSize() + Vector3(grow));
    }
    void Step() { Field().OnFixedStep(0.02f); }
};

// Trigger boxes put 0.01 inside or outside the box of one of seven sensors (six turned like their anchor,
// one turned below it), along random directions, with the anchor square to the world, far from the origin,
// tilted, scaled, stretched or mirrored: every sensor hears exactly the boxes the plain box test finds, so
// that the field's shortcuts (the grid query of the car's sensors together, the test along the anchor's axes
// before the exact one) never drop or invent a box near a face, an edge or a corner. Pairs within 0.002
// of touching, where rounding decides, are left out.
TEST_F(SensorRigTest, BoxesJustInsideOrOutsideASensorAreHeardAsThePlainBoxTestFindsThem) {
    struct Case {
        const char* Name;
        Vector3 At, Euler, Scale;
    };
    const Case cases[] = {
        {"square to the world", {12.0f, 0.0f, 8.0f}, {0, 90, 0}, Vector3(1.0f)},
        {"level, far from the origin", {600.0f, 0.5f, -450.0f}, {0, 37, 0}, Vector3(1.0f)},
        {"tilted and scaled", {-80.0f, 3.0f, 120.0f}, {8, -120, -5}, Vector3(1.3f)},
        {"stretched", {250.0f, -2.0f, 900.0f}, {3, 200, 2}, {1.2f, 0.8f, 1.5f}},
        {"mirrored", {-30.0f, 0.0f, -40.0f}, {0, 75, 0}, {-1.1f, 1.0f, 1.0f}},
    };
    std::mt19937 random(31);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::GameObject* anchor = MakeAnchor(c.At, Math::Euler(c.Euler), c.Scale);
        // The car's six, two of them with the box off the sensor's own origin, and one turned.
        const std::vector<ListeningSensor*> sensors = {
            AddSensor(anchor, {0, 1.0f, 5.0f}, {0, 0, 2.95f}, {1.8f, 1.6f, 10.0f}),
            AddSensor(anchor, {-3.4f, 1.0f, 5.95f}, {0, 0, 0}, {3.0f, 1.6f, 8.0f}),
            AddSensor(anchor, {3.4f, 1.0f, 5.95f}, {0, 0, 0}, {3.0f, 1.6f, 8.0f}),
            AddSensor(anchor, {0, 0.5f, 3.5f}, {0, 0.5f, 0}, {1.8f, 1.6f, 2.5f}),
            AddSensor(anchor, {-2.2f, 1.0f, 0.98f}, {0, 0, 0}, {2.0f, 1.6f, 3.0f}),
            AddSensor(anchor, {2.2f, 1.0f, 0.98f}, {0, 0, 0}, {2.0f, 1.6f, 3.0f}),
            AddSensor(anchor, {0, 1.0f, -4.0f}, {0, 0, 0}, {2.0f, 1.6f, 3.0f}, Math::Euler(0, 30, 0)),
        };
        std::vector<engine::BoxCollider*> triggers;
        for (int i = 0; i < 10; ++i)  // cars, and small boxes that find a corner of the sensors' bounds
            triggers.push_back(MakeTrigger({0, -500, 0}, i % 2 ? Vector3(1.8f, 1.3f, 3.9f) : Vector3(0.3f)));
        int nearInside = 0, checked = 0;
        for (int round = 0; round < 40; ++round) {
            for (size_t t = 0; t < triggers.size(); ++t) {
                engine::Transform& placed = *triggers[t]->GetTransform();
                placed.SetRotation(Math::Euler(uniform(-8, 8), uniform(-180, 180), uniform(-8, 8)));
                const CarSensorField::Box target = SensorBox(sensors[random() % sensors.size()]);
                const Vector3 direction =
                    Math::Normalized(Vector3(uniform(-1, 1), uniform(-0.3f, 0.3f), uniform(-1, 1)));
                // The distance along `direction` at which the box stops touching the sensor's.
                auto overlapsAt = [&](float distance) {
                    placed.SetPosition(target.Center + direction * distance);
                    return CarSensorField::Overlap(target, TriggerBox(triggers[t]));
                };
                float in = 0.0f, out = 30.0f;
                for (int i = 0; i < 40; ++i) {
                    const float mid = 0.5f * (in + out);
                    (overlapsAt(mid) ? in : out) = mid;
                }
                overlapsAt(in + ((round + t / 2) % 2 == 0 ? -0.01f : 0.01f));
            }
            Step();
            for (ListeningSensor* sensor : sensors) {
                for (engine::BoxCollider* box : triggers) {
                    const bool grown = CarSensorField::Overlap(SensorBox(sensor), TriggerBox(box, 0.004f));
                    if (grown != CarSensorField::Overlap(SensorBox(sensor), TriggerBox(box, -0.004f)))
                        continue;
                    ++checked;
                    if (grown && !CarSensorField::Overlap(SensorBox(sensor), TriggerBox(box, -0.05f)))
                        ++nearInside;
                    EXPECT_EQ(sensor->Inside.count(box) == 1, grown) << "round " << round;
                }
            }
        }
        EXPECT_GT(checked, 2000);
        EXPECT_GT(nearInside, 100) << "boxes just inside a sensor";
        engine::DestroyImmediate(anchor);
        for (engine::BoxCollider* box : triggers) {
            Field().RemoveCarTrigger(box);
            engine::DestroyImmediate(box->GetGameObject());
        }
    }
}

// What the field keeps of a sensor from step to step (its box, its placement below the anchor, its bounds
// at the anchor's scale) is renewed when any of them is edited after the sensor was registered.
TEST_F(SensorRigTest, ASensorEditedAfterItWasRegisteredHearsFromItsNewBox) {
    struct Case {
        const char* Name;
        void (*Edit)(ListeningSensor* sensor, engine::Transform* anchor);
    };
    const Case cases[] = {
        {"its box grows",
         [](ListeningSensor* sensor, engine::Transform*) {
             sensor->SetBox({0, 0, 2}, {1, 1, 10});
         }},
        {"it moves below its anchor",
         [](ListeningSensor* sensor, engine::Transform*) {
             sensor->GetTransform()->SetLocalPosition({0, 0, 4});
         }},
        {"its anchor grows",
         [](ListeningSensor*, engine::Transform* anchor) { anchor->SetLocalScale(Vector3(3.0f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::GameObject* anchor = MakeAnchor({40, 0, 40}, Math::Euler(0, 20, 0), Vector3(1.0f));
        ListeningSensor* sensor = AddSensor(anchor, {0, 0, 0}, {0, 0, 2}, {1, 1, 1});
        engine::BoxCollider* trigger =
            MakeTrigger(anchor->GetTransform()->TransformPoint({0, 0, 6}), {1, 1, 1});
        Step();
        EXPECT_TRUE(sensor->Inside.empty());
        c.Edit(sensor, anchor->GetTransform());
        Step();
        EXPECT_EQ(sensor->Inside.count(trigger), 1u);
        Field().RemoveCarTrigger(trigger);
        engine::DestroyImmediate(trigger->GetGameObject());
        engine::DestroyImmediate(anchor);
    }
}

// The grid finds a box however far it is from the others, however many cells it covers, and for a sensor
// whose box covers more cells than the grid has buckets; a box far from the sensor stays unheard.
TEST_F(SensorRigTest, TheGridFindsBoxesHoweverFarApartOrLarge) {
    struct Case {
        const char* Name;
        Vector3 SensorAt, SensorSize, TriggerAt, TriggerSize;
    };
    const Case cases[] = {
        {"a car far out, the others near the origin",
         {2e6f, 0, -3e6f},
         {10, 2, 10},
         {2e6f, 0, -3e6f},
         {2, 1, 2}},
        {"a box over many cells", {0, 0, 0}, {2, 2, 2}, {90, 0, 0}, {200, 1, 200}},
        {"a sensor over many cells", {0, 0, 0}, {1000, 2, 1000}, {-400, 0, 300}, {2, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::GameObject* anchor = MakeAnchor(c.SensorAt, Quaternion(1, 0, 0, 0), Vector3(1.0f));
        ListeningSensor* sensor = AddSensor(anchor, {0, 0, 0}, {0, 0, 0}, c.SensorSize);
        std::vector<engine::BoxCollider*> triggers = {
            MakeTrigger(c.TriggerAt, c.TriggerSize),
            MakeTrigger(c.SensorAt + Vector3(0, 0, 5000), {2, 1, 2})};
        for (int i = 0; i < 20; ++i)
            triggers.push_back(MakeTrigger({i * 7.0f - 60.0f, 0, 40.0f + i}, {1.8f, 1.3f, 3.9f}));
        Step();
        EXPECT_EQ(sensor->Inside.count(triggers[0]), 1u);
        EXPECT_EQ(sensor->Inside.count(triggers[1]), 0u);
        for (engine::BoxCollider* box : triggers) {
            Field().RemoveCarTrigger(box);
            engine::DestroyImmediate(box->GetGameObject());
        }
        engine::DestroyImmediate(anchor);
    }
}

}  // namespace
