#pragma once
// The results screen, opened by the state "success" after every match: books the match's rewards at once
// (experience for the position, the level-up when the bar fills, the position coins into the match purse)
// and then presents them (panel, confetti for a win, the gauge filling, the arena notice on a level-up).
// Its button credits the purse to the saved coins and returns to the menu.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/event.h"
#include "ui/derby_view.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Text;
class UIParticleSystem;
}  // namespace engine

class SuccessView : public engine::ComponentOf<SuccessView, Vosk::UI::DerbyView> {
public:
    // Child path of the collect button (its label is "<path>/Label").
    static constexpr const char* c_collectButtonPath = "NextButton/PlayButton";

    engine::Color m_firstColor{0, 1, 0, 1};
    engine::Color m_firstColorBack{0, 1, 0, 1};
    engine::Color m_lastColor{1, 0, 0, 1};
    engine::Color m_lastColorBack{1, 0, 0, 1};

    void Open(const Vosk::UI::ViewParameters& parameters) override;
    // The collect button: credits the coins and, 2 s later, returns to the menu. Only the first press
    // of an opening counts.
    void OnNextLevelButtonClick();

    // "YOU'RE FIRST" for 1, else the number with "st", "nd", "rd" (1 to 3 only) or "th".
    static std::string PositionText(int position);
    // "0 vehicles destroyed", "1 vehicle destroyed", "3 vehicles destroyed".
    static std::string DestroyedText(int kills);
    // "New Arena Unlocked" for 0, else "Next Arena in N rank(s)".
    static std::string NextArenaText(int ranks);

    int CoinsTotal() const { return m_coinsTotal; }
    bool Skipped() const { return m_skipped; }

protected:
    void Initialize() override;

private:
    struct Results {
        int playerRank = 0;
        bool first = false;
        float expRatioEnd = 0.0f;
        bool nextLevel = false;
        int nextArenaRanks = 0;
    };

    engine::Routine ResultsRoutine();
    engine::Routine CollectRoutine();
    Results BookRewards();
    void FillPanel(const Results& results, int position, int kills, float expRatioStart);
    static void PlaySound(const char* id);

    engine::Animator* m_animation = nullptr;
    engine::GameObject* m_firstPlaceCup = nullptr;
    engine::UIParticleSystem* m_confettisBlast = nullptr;
    engine::UIParticleSystem* m_confettisShower = nullptr;
    engine::Text* m_coinsButtonLabel = nullptr;
    engine::Text* m_rankLabel = nullptr;
    engine::Image* m_positionBackground = nullptr;
    engine::Image* m_positionForeground = nullptr;
    engine::Text* m_positionLabel = nullptr;
    engine::Text* m_destroyedLabel = nullptr;
    engine::Text* m_gaugeLeftLabel = nullptr;
    engine::Text* m_gaugeRightLabel = nullptr;
    engine::Image* m_gaugeProgress = nullptr;
    bool m_skipped = false;
    engine::Text* m_nextArenaLabel = nullptr;
    engine::GameObject* m_nextArena = nullptr;
    engine::UIParticleSystem* m_coinsExplosion = nullptr;
    int m_coinsTotal = 0;
    engine::EventSubscription<> m_buttonSubscription;
    static constexpr const char* c_watchAgainPath = "WatchAgainButton";
    engine::GameObject* m_watchAgainButton = nullptr;
    engine::EventSubscription<> m_watchAgainSubscription;
};
