/*
 * Steps small physics scenes and checks which contact and trigger callbacks reach which object, in
 * what order and with what data. A logging component on the watched objects turns callbacks into
 * lines of text in one list held by the fixture, so the order of the lines is the order of
 * dispatch across objects. Tests alternate between stepping and taking the list, which empties it,
 * so a check sees just what happened since the last take. Some tests change the scene from inside
 * a callback, while the step is still running.
 */
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_queries.h"
#include "physics_fixture.h"

namespace {

using derby::test::PhysicsTest;
using engine::Vector3;

// Writes "<object>:<event>:<other object>" for every contact and trigger callback it receives.
class ContactLog : public engine::ComponentOf<ContactLog> {
public:
    // Several logs write to the same list. While this is null the log writes no lines but still
    // fills Enters and calls OnEnter.
    std::vector<std::string>* Lines = nullptr;
    // Copies of the enter events, so that a test can look at the contact data once the step is
    // over.
    std::vector<engine::Collision> Enters;
    // Called in the middle of the dispatch, after the line and the copy are stored, so whatever it
    // destroys can't change what was logged.
    std::function<void(const engine::Collision&)> OnEnter;

    void OnCollisionEnter(const engine::Collision& c) override {
        Add("enter", c.GameObject);
        Enters.push_back(c);
        if (OnEnter) OnEnter(c);
    }
    void OnCollisionStay(const engine::Collision& c) override { Add("stay", c.GameObject); }
    void OnCollisionExit(const engine::Collision& c) override { Add("exit", c.GameObject); }
    void OnTriggerEnter(engine::Collider* other) override {
        Add("trigger-enter", other ? other->GetGameObject() : nullptr);
    }
    void OnTriggerExit(engine::Collider* other) override {
        Add("trigger-exit", other ? other->GetGameObject() : nullptr);
    }

private:
    // A missing other side is written as "null", which is how the exit after a destroyed object
    // shows up in the expected lines.
    void Add(const std::string& what, engine::GameObject* other) {
        if (Lines)
            Lines->push_back(GetGameObject()->GetName() + ":" + what + ":" +
                             (other ? other->GetName() : "null"));
    }
};

class ContactEventsTest : public PhysicsTest {
protected:
    // An object that is not watched writes nothing, so a test that watches one side expects only
    // that half of each pair.
    ContactLog* Watch(engine::GameObject* go) {
        auto* log = go->AddComponent<ContactLog>();
        log->Lines = &m_lines;
        return log;
    }
    // Lines since the last call.
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }
    int CountOf(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> m_lines;
};

TEST_F(ContactEventsTest, EnterStayExitAsABallLandsAndIsLifted) {
    engine::GameObject* floor = MakeFloor();
    // Starts above 0.5, the height at which other tests place a ball in contact with the floor, so
    // this one has to fall first.
    engine::Rigidbody* ball = MakeBall("Ball", {0, 0.7f, 0});
    ContactLog* ballLog = Watch(ball->GetGameObject());
    Watch(floor);
    StepPhysics(30);
    std::vector<std::string> lines = Take();
    EXPECT_EQ(CountOf(lines, "Ball:enter:Floor"), 1);
    EXPECT_EQ(CountOf(lines, "Floor:enter:Ball"), 1);
    // The bound leaves up to 14 of the 30 steps for the fall and for the step of the enter itself.
    EXPECT_GT(CountOf(lines, "Ball:stay:Floor"), 15) << "a resting ball stays in contact every step";
    EXPECT_EQ(CountOf(lines, "Ball:exit:Floor"), 0);

    ASSERT_EQ(ballLog->Enters.size(), 1u);
    const engine::Collision& hit = ballLog->Enters[0];
    ASSERT_FALSE(hit.Contacts.empty());
    EXPECT_EQ(hit.Collider, floor->GetComponent<engine::Collider>());
    // The floor has a collider but no body, so code that handles a collision must expect a null
    // Rigidbody.
    EXPECT_EQ(hit.Rigidbody, nullptr);
    EXPECT_NEAR(hit.Contacts[0].Normal.y, 1.0f, 1e-3f) << "the normal points from the floor to the ball";
    EXPECT_NEAR(hit.Contacts[0].Point.y, 0.0f, 0.02f);
    EXPECT_EQ(hit.Contacts[0].ThisCollider, ball->GetGameObject()->GetComponent<engine::Collider>());
    EXPECT_GT(hit.Impulse.y, 0.0f) << "the floor pushed the ball up";
    EXPECT_GT(hit.RelativeVelocity.y, 0.0f) << "the floor approaches the falling ball from below";

    // Moves the ball out of reach and turns gravity off, so the next step ends the contact and
    // nothing brings the ball back.
    ball->SetPosition({0, 5, 0});
    ball->SetUseGravity(false);
    StepPhysics(1);
    lines = Take();
    // The floor was created first, so its side of the pair is told first.
    EXPECT_EQ(lines, (std::vector<std::string>{"Floor:exit:Ball", "Ball:exit:Floor"}));
}

TEST_F(ContactEventsTest, ExitIsRaisedWhenTheOtherSideGoesAway) {
    struct Case {
        const char* Name;
        std::function<void(engine::World&, engine::GameObject*)> Remove;
        bool OtherNamed;  // the other side still exists, so the exit names it
        // Set for Destroy, where the loop expects one more stay line before the exit.
        bool Deferred = false;
    };
    const Case cases[] = {
        {"destroy", [](engine::World& w, engine::GameObject* go) { w.Destroy(go); }, false, true},
        {"destroy immediate", [](engine::World& w, engine::GameObject* go) { w.DestroyImmediate(go); },
         false},
        {"disable collider",
         [](engine::World&, engine::GameObject* go) {
             go->GetComponent<engine::Collider>()->SetEnabled(false);
         },
         true},
        {"deactivate object", [](engine::World&, engine::GameObject* go) { go->SetActive(false); }, true},
        {"destroy collider",
         [](engine::World& w, engine::GameObject* go) {
             // Only the collider goes. The object survives, so the exit can still name it.
             w.DestroyImmediate(go->GetComponent<engine::Collider>());
         },
         true},
    };
    for (const Case& c : cases) {
        engine::GameObject* floor = MakeFloor();
        Watch(floor);
        engine::Rigidbody* ball = MakeBall("Ball", {0, 0.5f, 0});
        // Some of the removals destroy the ball, so a plain pointer could dangle. The Ref lets the
        // end of the loop ask whether the object is still there.
        engine::Ref<engine::GameObject> ballObject(ball->GetGameObject());
        StepPhysics(3);
        // Taking the list here also throws away the stay lines of the settling steps, so the next
        // check starts from an empty list.
        ASSERT_EQ(CountOf(Take(), "Floor:enter:Ball"), 1) << c.Name;
        c.Remove(World(), ball->GetGameObject());
        StepPhysics(1);
        // Destroy takes effect at the end of the frame: that frame's step still sees the ball.
        std::vector<std::string> lines = Take();
        if (c.Deferred) {
            EXPECT_EQ(lines, std::vector<std::string>{"Floor:stay:Ball"}) << c.Name;
            StepPhysics(1);
            lines = Take();
        }
        const std::string expected = c.OtherNamed ? "Floor:exit:Ball" : "Floor:exit:null";
        EXPECT_EQ(lines, std::vector<std::string>{expected}) << c.Name;
        StepPhysics(2);
        EXPECT_TRUE(Take().empty()) << c.Name << ": nothing after the exit";
        // Clears the scene for the next case. The ball is destroyed only where the removal left
        // its object alive.
        World().DestroyImmediate(floor);
        if (ballObject) World().DestroyImmediate(ballObject.Get());
    }
}

TEST_F(ContactEventsTest, TwoKinematicBoxesProduceContacts) {
    engine::Rigidbody* a = MakeBoxBody("A", {0, 10, 0}, {1, 1, 1});
    engine::Rigidbody* b = MakeBoxBody("B", {0.5f, 10, 0}, {1, 1, 1});
    a->SetIsKinematic(true);
    b->SetIsKinematic(true);
    ContactLog* log = Watch(a->GetGameObject());
    // The first step raises the enter and the second the stay; a step that raises an enter does
    // not add a stay for the same pair.
    StepPhysics(2);
    std::vector<std::string> lines = Take();
    EXPECT_EQ(CountOf(lines, "A:enter:B"), 1);
    EXPECT_EQ(CountOf(lines, "A:stay:B"), 1);
    ASSERT_EQ(log->Enters.size(), 1u);
    ASSERT_FALSE(log->Enters[0].Contacts.empty());
    // Boxes one unit wide with centres 0.5 apart overlap by 0.5, and an overlap is reported as a
    // negative separation.
    EXPECT_NEAR(log->Enters[0].Contacts[0].Separation, -0.5f, 0.05f);
    EXPECT_NEAR(log->Enters[0].Contacts[0].Normal.x, -1.0f, 1e-3f) << "from B toward A";
    // Moving one away through its transform ends the contact.
    b->GetTransform()->SetPosition({3, 10, 0});
    StepPhysics(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"A:exit:B"});
}

TEST_F(ContactEventsTest, CompoundChildContactsGoToTheBodyObject) {
    MakeFloor();
    engine::GameObject* car = World().CreateGameObject("Car");
    car->GetTransform()->SetPosition({0, 0.6f, 0});
    engine::GameObject* wheel = car->AddChild("Wheel");
    // 0.6 - 0.1 puts the wheel's centre at 0.5, the height at which the balls of the other tests
    // touch the floor.
    wheel->GetTransform()->SetLocalPosition({0, -0.1f, 0});
    wheel->AddComponent<engine::SphereCollider>();
    // The body sits on the parent and the collider on the child. The callback goes to the object
    // with the body, and ThisCollider is what tells which part was touched.
    car->AddComponent<engine::Rigidbody>();
    ContactLog* carLog = Watch(car);
    Watch(wheel);
    StepPhysics(3);
    std::vector<std::string> lines = Take();
    EXPECT_EQ(CountOf(lines, "Car:enter:Floor"), 1);
    EXPECT_EQ(CountOf(lines, "Wheel:enter:Floor"), 0);
    ASSERT_EQ(carLog->Enters.size(), 1u);
    EXPECT_EQ(carLog->Enters[0].Contacts[0].ThisCollider, wheel->GetComponent<engine::Collider>());
}

TEST_F(ContactEventsTest, TriggersRaiseEnterAndExitOnBothSides) {
    engine::GameObject* zone = MakeBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone->GetComponent<engine::Collider>()->SetIsTrigger(true);
    Watch(zone);
    engine::Rigidbody* ball = MakeBall("Ball", {0, 5, 0});
    Watch(ball->GetGameObject());
    ball->SetUseGravity(false);
    // Without gravity the ball sinks at a steady speed from 5 through the zone around the origin.
    // Ending below -2 puts it clear of the zone, so the exit has been raised by then.
    ball->SetVelocity({0, -10, 0});
    StepPhysics(50);  // through the zone and out below: a trigger does not stop it
    std::vector<std::string> lines = Take();
    // The list can be compared whole because ContactLog writes nothing for a trigger stay. The
    // zone was created first and is told first, on entering and on leaving.
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone:trigger-enter:Ball", "Ball:trigger-enter:Zone",
                                               "Zone:trigger-exit:Ball", "Ball:trigger-exit:Zone"}));
    EXPECT_LT(ball->GetTransform()->GetPosition().y, -2.0f);
}

TEST_F(ContactEventsTest, TriggersWithoutBodiesSeeEachOther) {
    // The computer pilot's sensors and the cars' trigger boxes have no body of their own.
    engine::GameObject* sensor = MakeBox("Sensor", {0, 0, 0}, {1, 1, 1});
    sensor->GetComponent<engine::Collider>()->SetIsTrigger(true);
    Watch(sensor);
    // This one is not watched, so the expected lists hold the sensor's side alone.
    engine::GameObject* other = MakeBox("CarTrigger", {5, 0, 0}, {1, 1, 1});
    other->GetComponent<engine::Collider>()->SetIsTrigger(true);
    StepPhysics(1);
    EXPECT_TRUE(Take().empty());
    other->GetTransform()->SetPosition({0.5f, 0, 0});
    // Two steps give a single line, since remaining inside raises no second enter.
    StepPhysics(2);
    EXPECT_EQ(Take(), std::vector<std::string>{"Sensor:trigger-enter:CarTrigger"});
    // The object is switched off but still exists, so the exit names it.
    other->SetActive(false);
    StepPhysics(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"Sensor:trigger-exit:CarTrigger"});
}

TEST_F(ContactEventsTest, ATriggerOnABodyIgnoresThatBodysOwnColliders) {
    engine::Rigidbody* car = MakeBoxBody("Car", {0, 10, 0}, {2, 1, 4});
    car->SetIsKinematic(true);
    engine::GameObject* trigger = car->GetGameObject()->AddChild("CarTrigger");
    // Larger than the car's box along each axis, so the two overlap from the start. Three silent
    // steps show that colliders of the same body are not reported to each other.
    trigger->AddComponent<engine::BoxCollider>()->SetSize({3, 2, 5});
    trigger->GetComponent<engine::Collider>()->SetIsTrigger(true);
    Watch(trigger);
    Watch(car->GetGameObject());
    StepPhysics(3);
    EXPECT_TRUE(Take().empty());
    // The trigger reaches z 2.5 and the car's box ends at 2, so a ball centred at 2.2 is inside
    // the first and reaches into the second.
    MakeBall("Ball", {0, 10, 2.2f})->SetUseGravity(false);
    StepPhysics(1);
    // The trigger's own object and the body's object both hear of it; the ball also touches the box.
    std::vector<std::string> lines = Take();
    // Single lines are counted here because the contact with the solid box adds lines of its own.
    EXPECT_EQ(CountOf(lines, "CarTrigger:trigger-enter:Ball"), 1);
    EXPECT_EQ(CountOf(lines, "Car:trigger-enter:Ball"), 1);
}

TEST_F(ContactEventsTest, TriggersOfAKinematicBodyRideAsOneObjectAndEachStillReports) {
    // A sensor rig: a kinematic body whose colliders are all triggers.
    engine::GameObject* rig = World().CreateGameObject("Rig");
    rig->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto addTrigger = [&](const char* name, float x) {
        engine::GameObject* go = rig->AddChild(name);
        go->GetTransform()->SetLocalPosition({x, 0, 0});
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        Watch(go);
        return box;
    };
    engine::BoxCollider* left = addTrigger("Left", -3);
    addTrigger("Right", 3);
    engine::GameObject* other = MakeBox("CarTrigger", {20, 0, 0}, {1, 1, 1});
    other->GetComponent<engine::Collider>()->SetIsTrigger(true);
    // The other object in the count is CarTrigger.
    EXPECT_EQ(Physics().ObjectCount(), 2) << "the rig's two triggers are one object";
    StepPhysics(1);
    EXPECT_TRUE(Take().empty());

    // While the rig is at the origin, Right's local x of 3 is also its world x, so the trigger
    // lands on it.
    other->GetTransform()->SetPosition({3, 0, 0});
    StepPhysics(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"Right:trigger-enter:CarTrigger"});
    // The rig moves by its transform: the other trigger passes from its right box to its left one.
    rig->GetTransform()->SetPosition({6, 0, 0});
    // With the rig at 6, Left stands at 3 and Right at 9, so the trigger at 3 changes from one to
    // the other within a single step.
    StepPhysics(1);
    std::vector<std::string> lines = Take();
    // Each line is counted and then the size is checked, which leaves the order of the exit and
    // the enter open.
    EXPECT_EQ(CountOf(lines, "Right:trigger-exit:CarTrigger"), 1);
    EXPECT_EQ(CountOf(lines, "Left:trigger-enter:CarTrigger"), 1);
    EXPECT_EQ(lines.size(), 2u);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10, engine::LayerMask::All, hit, true));
    EXPECT_EQ(hit.Collider, left) << "a ray names the trigger it hit";
    // The last argument decides whether triggers count. With false the same ray finds nothing,
    // because only triggers lie on its path.
    EXPECT_FALSE(engine::Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10, engine::LayerMask::All, hit, false));

    // A solid collider on the rig: the triggers go back to objects of their own, and keep reporting.
    rig->AddComponent<engine::BoxCollider>();
    // Left, Right, the rig's new solid box and CarTrigger make four.
    EXPECT_EQ(Physics().ObjectCount(), 4);
    StepPhysics(1);
    other->GetTransform()->SetPosition({20, 0, 0});
    StepPhysics(1);
    // Left must still know of the overlap it had before the regrouping, or no exit would come. One
    // line is counted because the list also covers the step right after the change.
    EXPECT_EQ(CountOf(Take(), "Left:trigger-exit:CarTrigger"), 1);
}

TEST_F(ContactEventsTest, StaticCollidersDoNotTouchEachOther) {
    Watch(MakeFloor());
    // Centred at y 1 with a height of 4, the wall reaches down to -1 and cuts through the floor,
    // so the pair does overlap and still reports nothing.
    MakeBox("Wall", {0, 1, 0}, {1, 4, 1});
    StepPhysics(3);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ContactEventsTest, CallbacksMayDestroyDisableAndSwitchDuringDispatch) {
    engine::GameObject* floor = MakeFloor();
    Watch(floor);
    std::vector<engine::Rigidbody*> balls;
    for (int i = 0; i < 4; ++i)
        balls.push_back(MakeBall("Ball" + std::to_string(i), {i * 2.0f, 0.5f, 0}));
    ContactLog* first = Watch(balls[0]->GetGameObject());
    // The first ball's callback destroys the second, disables the third's collider, turns the fourth
    // kinematic and pushes itself up, all in the middle of the dispatch.
    first->OnEnter = [&](const engine::Collision&) {
        World().DestroyImmediate(balls[1]->GetGameObject());
        balls[2]->GetGameObject()->GetComponent<engine::Collider>()->SetEnabled(false);
        balls[3]->SetIsKinematic(true);
        balls[0]->AddForce({0, 5, 0}, engine::ForceMode::VelocityChange);
    };
    StepPhysics(1);
    std::vector<std::string> lines = Take();
    // Ball0 touched first (lowest id), so the floor heard of it; the destroyed ball is skipped.
    EXPECT_EQ(CountOf(lines, "Ball0:enter:Floor"), 1);
    EXPECT_EQ(CountOf(lines, "Floor:enter:Ball1"), 0);
    // The changes to Ball2 and Ball3 are checked one step later, when the disabled collider gives
    // an exit and the kinematic body goes on with a stay.
    StepPhysics(1);
    lines = Take();
    EXPECT_EQ(CountOf(lines, "Floor:exit:Ball2"), 1);
    EXPECT_EQ(CountOf(lines, "Floor:stay:Ball3"), 1) << "a kinematic body keeps touching";
    // The callback added 5 to the upward velocity; the bound of 3 leaves room for what gravity
    // takes off again.
    EXPECT_GT(balls[0]->GetVelocity().y, 3.0f);
}

// Overrides one collision callback only.
class StayCounter : public engine::ComponentOf<StayCounter> {
public:
    int Stays = 0;
    void OnCollisionStay(const engine::Collision& c) override {
        // Counts only calls that bring contact points, so a stay with an empty list would show up
        // as a missing one.
        if (!c.Contacts.empty()) ++Stays;
    }
};

// The dispatch passes by components whose class leaves a callback empty; one that writes it hears it
// from the first step it is there, whatever its neighbours on the object are.
TEST_F(ContactEventsTest, AComponentHearsTheCallbacksItsClassWritesFromWhenItJoins) {
    engine::GameObject* floor = MakeFloor();
    engine::Rigidbody* ball = MakeBall("Ball", {0, 0.5f, 0});
    StepPhysics(5);  // the collider and body on both sides have met every callback by now
    EXPECT_TRUE(Take().empty());

    auto* counter = ball->GetGameObject()->AddComponent<StayCounter>();
    Watch(floor);
    // Both components join a contact that already exists, so the first thing they hear is a stay
    // and not an enter.
    StepPhysics(3);
    EXPECT_EQ(counter->Stays, 3) << "with its contact points";
    EXPECT_EQ(Take(), (std::vector<std::string>{"Floor:stay:Ball", "Floor:stay:Ball", "Floor:stay:Ball"}));

    ball->SetPosition({0, 5, 0});
    ball->SetUseGravity(false);
    StepPhysics(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"Floor:exit:Ball"});
    // Coming back makes a new contact, so an enter is raised again instead of the old stays going
    // on.
    ball->SetPosition({0, 0.5f, 0});
    StepPhysics(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"Floor:enter:Ball"});
    EXPECT_EQ(counter->Stays, 3) << "no stay while apart or on the step of landing";
}

// Each N gives a separate system type with no behaviour of its own, so a callback can add several
// new systems one after another.
template <int N>
class LateSystem : public engine::WorldSystem {
public:
    using WorldSystem::WorldSystem;
};

TEST_F(ContactEventsTest, CallbacksMayCreateSystemsWhileSystemsAreStepped) {
    MakeFloor();
    World().GetSystem<LateSystem<9>>();  // stepped after physics: its turn comes after the callbacks
    ContactLog* log = Watch(MakeBall("Ball", {0, 0.5f, 0})->GetGameObject());
    // GetSystem adds a system that is not there yet, so five join while the world is still going
    // through its systems. That walk has to cope with its list growing, and LateSystem<9> is still
    // to come when it does.
    log->OnEnter = [&](const engine::Collision&) {
        World().GetSystem<LateSystem<0>>();
        World().GetSystem<LateSystem<1>>();
        World().GetSystem<LateSystem<2>>();
        World().GetSystem<LateSystem<3>>();
        World().GetSystem<LateSystem<4>>();
    };
    StepPhysics(2);
    // Finding the last of the five shows that the callback ran to its end.
    EXPECT_NE(World().FindSystem<LateSystem<4>>(), nullptr);
    EXPECT_EQ(CountOf(Take(), "Ball:enter:Floor"), 1);
}

TEST_F(ContactEventsTest, DispatchOrderFollowsCreationOrder) {
    engine::GameObject* floor = MakeFloor();
    Watch(floor);
    // Names and positions run against the order of creation: i = 0 makes Ball4 at x 8 and i = 4
    // makes Ball0 at x 0. Sorting by name or by x would give the reverse of the expected list.
    for (int i = 0; i < 5; ++i)
        MakeBall("Ball" + std::to_string(4 - i), {(4 - i) * 2.0f, 0.5f, 0});
    StepPhysics(1);
    std::vector<std::string> lines = Take();
    EXPECT_EQ(lines, (std::vector<std::string>{"Floor:enter:Ball4", "Floor:enter:Ball3", "Floor:enter:Ball2",
                                               "Floor:enter:Ball1", "Floor:enter:Ball0"}));
}

}  // namespace
