// The player's car among the others: opponents never wear its colour (for every colour of the player's
// palette a full field drawn from that same palette keeps clear of it), and it goes by the saved nickname.
#include "core/save_manager.h"
#include "match_fixture.h"
#include "vehicles/pilot.h"

namespace {

class PlayerIdentityTest : public derby::test::MatchTest {};

TEST_F(PlayerIdentityTest, NoOpponentWearsTheColourOfThePlayersCar) {
    for (int colour = 0; colour < 5; ++colour) {
        SCOPED_TRACE(colour);
        SetLevel(12, {"car_rally"});
        ProgressionManager::Instance()->SetCarColor(colour);
        EnterGame();
        Car* player = Cars().GetPlayerCar();
        ASSERT_NE(player, nullptr);
        const engine::Color mine = player->Color();
        int opponents = 0;
        for (Car* car : Cars().GetCars()) {
            if (car == player) continue;
            ++opponents;
            const engine::Color theirs = car->Color();
            const float dr = theirs.r - mine.r, dg = theirs.g - mine.g, db = theirs.b - mine.b;
            EXPECT_GE(std::sqrt(dr * dr + dg * dg + db * db), 0.3f)
                << "(" << theirs.r << ", " << theirs.g << ", " << theirs.b << ")";
        }
        EXPECT_EQ(opponents, 11);
        m_scene.States->ChangeState("menu");
        StepFrame();
    }
}

TEST_F(PlayerIdentityTest, ThePlayersCarGoesByTheSavedNickname) {
    Vosk::Core::SaveManager::Instance()->SetPlayerName("Ace");
    EnterGame();
    ASSERT_NE(Cars().GetPlayerCar(), nullptr);
    EXPECT_EQ(Cars().GetPlayerCar()->GetPilot()->Login(), "Ace");
}

}  // namespace
