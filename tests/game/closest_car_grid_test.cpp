#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/base/float_bits.h"
#include "game/closest_car_grid.h"
#include "game/match_fixture.h"

namespace {

using derby::test::MatchTest;

// A field large enough for the manager's grid. No frame is stepped while the cars are moved by hand, as
// between two pilots' searches of one frame: the grid must learn every move from the nodes.
class ClosestCarGridTest : public MatchTest {
protected:
    static constexpr int c_fieldSize = 60;
    void SetUp() override {
        MatchTest::SetUp();
        SetLevel(c_fieldSize, {"car_rally"});
        EnterGame();
        ASSERT_EQ(Cars().GetCars().size(), static_cast<size_t>(c_fieldSize));
    }
    // Every car's answer from the manager against the plain scan: the same car, the same float.
    void ExpectAllAnswersAsTheScan(const char* when) {
        const auto& cars = Cars().GetCars();
        for (size_t i = 0; i < cars.size(); ++i)
            ExpectAnswerAsTheScan(cars[i], when);
    }
    void ExpectAnswerAsTheScan(const Car* car, const char* when) {
        float gridDistance = -1.0f;
        float scanDistance = -2.0f;
        Car* fromGrid = Cars().GetClosestCar(car, gridDistance);
        Car* fromScan = ClosestCarGrid::Scan(Cars().GetCars(), car, scanDistance);
        ASSERT_EQ(fromGrid, fromScan) << when;
        ASSERT_EQ(engine::FloatBits(gridDistance), engine::FloatBits(scanDistance))
            << when << ": " << gridDistance << " vs " << scanDistance;
        ++m_searches;
    }
    int m_searches = 0;
};

TEST_F(ClosestCarGridTest, AnswersAsTheScanWhileCarsMoveThroughAnyNodeBetweenSearches) {
    const auto& cars = Cars().GetCars();
    ExpectAllAnswersAsTheScan("on the spawn circle");

    std::mt19937 random(17);
    // Positions on a half-metre lattice of a small yard: many cars share a cell, and many distances tie
    // exactly (mirror places, the same place twice), so the earlier car must win as in the scan.
    auto latticePoint = [&](float half) {
        std::uniform_int_distribution<int> step(-static_cast<int>(half * 2), static_cast<int>(half * 2));
        return engine::Vector3(0.5f * step(random), 0.0f, 0.5f * step(random));
    };
    std::uniform_int_distribution<size_t> anyCar(0, cars.size() - 1);
    std::uniform_int_distribution<int> anyMove(0, 9);
    for (int round = 0; round < 400; ++round) {
        Car* moved = cars[anyCar(random)];
        engine::Transform* root = moved->GetTransform();
        engine::Transform* groundHug = root->Find("GroundHug");
        engine::Transform* model = root->Find("GroundHug/ModelRoot");
        ASSERT_NE(groundHug, nullptr);
        ASSERT_EQ(model, moved->PositionNode());
        switch (anyMove(random)) {
            case 0:  // the car's root, carrying the model with it
            case 1:
            case 2:
                root->SetLocalPosition(latticePoint(round < 200 ? 20.0f : 6.0f));
                break;
            case 3:  // the node between, turned: the model swings round it
                groundHug->SetLocalRotation(engine::Math::Euler({0.0f, 90.0f * (round % 4), 0.0f}));
                break;
            case 4:  // the model itself
                model->SetLocalPosition(latticePoint(2.0f));
                break;
            case 5:  // onto another car's place: an exact tie for everyone
                root->SetPosition(cars[anyCar(random)]->GetTransform()->GetPosition());
                break;
            case 6:  // far off the arena, and back later
                root->SetLocalPosition({3.0e6f, 0.0f, -2.5e6f});
                break;
            case 7:  // high above (the grid ignores height, the distance does not)
                root->SetLocalPosition(latticePoint(20.0f) + engine::Vector3(0.0f, 30.0f, 0.0f));
                break;
            case 8:  // read by someone else between two moves: the second move must still be seen
                (void)model->GetPosition();
                root->SetLocalPosition(latticePoint(20.0f));
                break;
            default:
                if (moved->Alive() && round % 3 == 0) moved->Kill();
                break;
        }
        // Searches from a few cars between moves, and now and then from all of them.
        if (round % 25 == 0)
            ExpectAllAnswersAsTheScan("after a move");
        else
            for (int k = 0; k < 3; ++k)
                ExpectAnswerAsTheScan(cars[anyCar(random)], "after a move");
    }
    // Each car alone on its own mirror image across the origin: ties between pairs everywhere.
    for (size_t i = 0; i < cars.size(); ++i) {
        const float a = static_cast<float>(i / 2) * 2.0f;
        const float s = (i % 2 == 0) ? 1.0f : -1.0f;
        cars[i]->GetTransform()->SetLocalPosition({s * a, 0.0f, s * (40.0f - a)});
    }
    ExpectAllAnswersAsTheScan("on mirror places");
    // The living cars all gone but one: it is everyone's nearest, and has none itself.
    Car* survivor = nullptr;
    for (Car* car : cars) {
        if (!car->Alive()) continue;
        if (survivor)
            car->Kill();
        else
            survivor = car;
    }
    ASSERT_NE(survivor, nullptr);
    ExpectAllAnswersAsTheScan("one car left");
    float distance = 0.0f;
    EXPECT_EQ(Cars().GetClosestCar(cars[0] == survivor ? cars[1] : cars[0], distance), survivor);
    EXPECT_EQ(Cars().GetClosestCar(survivor, distance), nullptr);
    EXPECT_EQ(distance, std::sqrt(std::numeric_limits<float>::max()));
    EXPECT_GT(m_searches, 1500);
}

TEST_F(ClosestCarGridTest, AnswersAsTheScanThroughAMatchPlayed) {
    // The cars drive, collide and die by themselves, their nodes moved by the physics and the cars' own
    // updates; the grid is kept from frame to frame, so it must have heard of every one of those moves.
    for (int frame = 0; frame < 240; ++frame) {
        StepFrame();
        if (frame % 10 == 0) ExpectAllAnswersAsTheScan("during the match");
    }
}

}  // namespace
