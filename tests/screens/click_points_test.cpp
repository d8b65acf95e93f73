// The pointer positions of the end-to-end round under Xvfb (tests/e2e/click_points_540x960.txt), replayed
// in the real game scene on a 540x960 screen: every click lands on its button as the topmost pointer
// target and leads to the state the script waits for, the press starts on the stick's centre and the
// drag drives the car over the rim of the first level's arena. A layout or arena change that breaks the
// script fails here, by name, rather than as a stuck window under Xvfb.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/save_manager.h"
#include "engine/ui/graphic.h"
#include "game/cars_manager.h"
#include "input/virtual_stick.h"
#include "screens/screens_fixture.h"
#include "vehicles/car.h"

namespace {

constexpr int c_width = 540;
constexpr int c_height = 960;

struct ClickPoint {
    int Line = 0;
    std::string Step;
    std::string Kind;  // "click", "press" or "drag"
    std::string Before;
    float X = 0;  // window pixels from the top left
    float Y = 0;
    std::string Target;  // below "UICanvas"
    std::string After;
};

// The table's rows; a malformed row is reported as a failure with its line number and skipped.
std::vector<ClickPoint> LoadClickPoints(const std::string& file) {
    std::vector<ClickPoint> points;
    std::ifstream in(file);
    if (!in) {
        ADD_FAILURE() << "cannot read " << file;
        return points;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        ClickPoint p;
        p.Line = number;
        std::string extra;
        const bool read =
            static_cast<bool>(fields >> p.Step >> p.Kind >> p.Before >> p.X >> p.Y >> p.Target >> p.After);
        if (!read || (fields >> extra) || (p.Kind != "click" && p.Kind != "press" && p.Kind != "drag")) {
            ADD_FAILURE() << file << ":" << number
                          << ": expected 'step click|press|drag state x y target state', got '" << line
                          << "'";
            continue;
        }
        points.push_back(p);
    }
    return points;
}

class ClickPointsTest : public derby::test::ScreensTest {
protected:
    void SetUp() override {
        auto& app = World().GetApplication();
        app.ScreenWidth = c_width;
        app.ScreenHeight = c_height;
        app.SafeArea = {0, 0, static_cast<float>(c_width), static_cast<float>(c_height)};
        ScreensTest::SetUp();
    }
    // Engine screen coordinates have their origin at the bottom left, X windows at the top left.
    static engine::Vector2 ToScreen(const ClickPoint& p) { return {p.X, static_cast<float>(c_height) - p.Y}; }
    template <typename Done>
    bool StepUntil(Done&& done, float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
            if (done()) return true;
            StepFrame();
        }
        return done();
    }
    // The object of the nearest button at or above the topmost pointer target at the point.
    engine::GameObject* ButtonHit(const engine::Vector2& point) {
        engine::Graphic* hit = World().GetSystem<engine::UiSystem>().Raycast(point);
        for (engine::GameObject* go = hit ? hit->GetGameObject() : nullptr; go;) {
            if (go->GetComponent<engine::Button>()) return go;
            engine::Transform* parent = go->GetTransform()->GetParent();
            go = parent ? parent->GetGameObject() : nullptr;
        }
        return nullptr;
    }
    // The target's screen rectangle once it has stopped moving (screens fade and pop in on real time).
    bool SettledRect(engine::GameObject* target, engine::Rect& rect) {
        auto* transform = target->GetComponent<engine::RectTransform>();
        engine::Rect last{};
        return StepUntil(
            [&] {
                World().GetSystem<engine::UiSystem>().UpdateLayout();
                rect = transform->GetWorldRect();
                const bool still = rect.Width > 0 && rect.X == last.X && rect.Y == last.Y &&
                                   rect.Width == last.Width && rect.Height == last.Height;
                last = rect;
                return still;
            },
            10.0f);
    }
    static engine::Vector2 Centre(const engine::Rect& r) {
        return {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
    }
    static std::string Describe(const engine::Rect& r) {
        std::ostringstream out;
        out << "its centre is at window (" << std::lround(r.X + r.Width * 0.5f) << ", "
            << std::lround(c_height - (r.Y + r.Height * 0.5f)) << "), size " << r.Width << "x" << r.Height;
        return out.str();
    }
};

TEST_F(ClickPointsTest, TheTableOfTheRoundPlaysAWholeRoundOnTheRealScreens) {
    const std::vector<ClickPoint> points =
        LoadClickPoints(std::string(DERBY_DEFAULT_CONTENT_DIR) + "/../tests/e2e/click_points_540x960.txt");
    ASSERT_FALSE(points.empty());
    CarsManager* cars = CarsManager::Instance();
    ASSERT_NE(cars, nullptr);
    engine::Vector2 pressed{};
    for (const ClickPoint& p : points) {
        SCOPED_TRACE("line " + std::to_string(p.Line) + ": " + p.Step);
        ASSERT_EQ(State(), p.Before) << "the table's steps follow one round in order";
        engine::GameObject* target = Ui(p.Target);
        ASSERT_NE(target, nullptr) << p.Target;
        ASSERT_TRUE(StepUntil([target] { return target->ActiveInHierarchy(); }, 10.0f))
            << p.Target << " never showed";
        engine::Rect rect;
        ASSERT_TRUE(SettledRect(target, rect)) << p.Target << " never settled";
        const engine::Vector2 point = ToScreen(p);

        if (p.Kind == "press") {
            EXPECT_LE(engine::Math::Magnitude(point - Centre(rect)), 3.0f)
                << "the stick reads the pointer's offset from its centre: " << p.Target << ": "
                << Describe(rect);
            m_script->PointerDown(m_script->Now() + 1, point);
            pressed = point;
        } else if (p.Kind == "drag") {
            auto* stick = target->GetComponent<VirtualStick>();
            ASSERT_NE(stick, nullptr) << p.Target << " is not the stick";
            EXPECT_GE(engine::Math::Magnitude(point - pressed), stick->m_maxAmplitude) << "a full deflection";
            m_script->PointerMove(m_script->Now() + 1, point);
            ASSERT_TRUE(StepUntil([this, &p] { return State() == p.After; }, 60.0f))
                << "holding the stick towards (" << p.X << ", " << p.Y
                << ") did not end the round; the car is at "
                << engine::Math::Magnitude(cars->GetPlayerCar()->GetPosition()) << " m from the centre";
            m_script->PointerUp(m_script->Now() + 1, point);
            EXPECT_FALSE(cars->GetPlayerCar()->Alive())
                << "the round ends with the player's car over the rim";
        } else {
            auto* button = target->GetComponent<engine::Button>();
            ASSERT_NE(button, nullptr) << p.Target << " is not a button";
            ASSERT_TRUE(StepUntil([button] { return button->IsInteractable(); }, 10.0f)) << p.Target;
            engine::GameObject* hit = ButtonHit(point);
            EXPECT_EQ(hit, target) << "(" << p.X << ", " << p.Y << ") hits "
                                   << (hit ? hit->GetName() : std::string("no button")) << ", not "
                                   << p.Target << "; " << Describe(rect);
            m_script->Tap(m_script->Now() + 1, point);
            ASSERT_TRUE(StepUntil([this, &p] { return State() == p.After; }, 10.0f))
                << p.Step << " left the game in \"" << State() << "\", not \"" << p.After << "\"";
        }
    }
    EXPECT_EQ(State(), "menu") << "the round ends back on the title screen";

    // What the end-to-end script then finds in the save, from a fresh one (0 coins, 0 experience, level 1).
    const int position = cars->PlayerPosition();
    EXPECT_GT(position, 1);
    EXPECT_GE(Inventory().GetCurrency("coin"), Progression().GetCoinsPerPosition(position));
    EXPECT_GT(Inventory().GetCurrency("coin"), 0);
    EXPECT_EQ(Progression().GetCurrentExperience(), Progression().GetExperiencePerPosition(position));
    EXPECT_GT(Progression().GetCurrentExperience(), 0);
    EXPECT_EQ(Vosk::Core::SaveManager::Instance()->GetLevel(), 1);
}

}  // namespace
