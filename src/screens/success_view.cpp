/*
 * Books the round's rewards and then plays them out as a timed sequence. Open starts
 * ResultsRoutine, which first calls BookRewards to store experience, level and position coins, and
 * then animates from the Results snapshot, so the display never feeds back into the saved values.
 * The coins stay in the temporary currency until the collect button starts CollectRoutine, which
 * credits them, saves and completes the level. m_skipped is shared by both buttons and marks that
 * collecting has begun.
 */
#include "screens/success_view.h"

#include "replay/watch_again.h"

#include <algorithm>

#include "core/save_manager.h"
#include "core/utils/saturating.h"
#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_particle_system.h"
#include "fx/sound_manager.h"
#include "game/cars_manager.h"
#include "game/game_manager.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/progression_manager.h"

namespace {

constexpr const char* c_coin = "coin";

// A missing node is logged and gives null, and the view goes on without that part; users of the
// result have to check it.
template <typename T>
T* Find(engine::Transform* root, const std::string& path) {
    engine::Transform* node = root->Find(path);
    if (!node) {
        engine::Log::Warning("[SuccessView] Missing child : " + path);
        return nullptr;
    }
    return node->GetGameObject()->GetComponent<T>();
}

engine::GameObject* FindObject(engine::Transform* root, const std::string& path) {
    engine::Transform* node = root->Find(path);
    if (!node) engine::Log::Warning("[SuccessView] Missing child : " + path);
    return node ? node->GetGameObject() : nullptr;
}

void SetText(engine::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace

// First place gets a phrase instead of a number; 2 gives "2nd", 3 gives "3rd" and 4 gives "4th".
std::string SuccessView::PositionText(int position) {
    if (position == 1) return "YOU'RE FIRST";
    const char* suffix = "th";
    if (position == 2) suffix = "nd";
    if (position == 3) suffix = "rd";
    return std::to_string(position) + suffix;
}

// Zero takes the plural: "0 vehicles destroyed", but "1 vehicle destroyed".
std::string SuccessView::DestroyedText(int kills) {
    return std::to_string(kills) + " vehicle" + (kills != 1 ? "s" : "") + " destroyed";
}

std::string SuccessView::NextArenaText(int ranks) {
    // Zero ranks to go means the level just gained reaches the arena.
    if (ranks == 0) return "New Arena Unlocked";
    return "Next Arena in " + std::to_string(ranks) + " rank" + (ranks != 1 ? "s" : "");
}

// Resolves the panel's parts by path once, so renaming a child in the layout breaks its link here.
// Child lookups that fail leave null members, which later steps skip. The click subscriptions are
// kept in members, and their handlers use this view.
void SuccessView::Initialize() {
    engine::Transform* root = GetTransform();
    m_animation = GetComponent<engine::Animator>();
    m_firstPlaceCup = FindObject(root, "Cup");
    m_confettisBlast = Find<engine::UIParticleSystem>(root, "ConfettiBlastRainbow");
    m_confettisShower = Find<engine::UIParticleSystem>(root, "ConfettiShowerRainbow");
    m_coinsButtonLabel = Find<engine::Text>(root, std::string(c_collectButtonPath) + "/Label");
    m_rankLabel = Find<engine::Text>(root, "AllInfos/Rank/Label");
    m_positionBackground = Find<engine::Image>(root, "AllInfos/Data/Position");
    m_positionForeground = Find<engine::Image>(root, "AllInfos/Data/Position/PositionFront");
    m_positionLabel = Find<engine::Text>(root, "AllInfos/Data/Position/Label");
    m_destroyedLabel = Find<engine::Text>(root, "AllInfos/Data/DestroyedVehicles/Label");
    m_gaugeLeftLabel = Find<engine::Text>(root, "AllInfos/Data/GaugeContainer/Gauge/IcoLeft/Label");
    m_gaugeRightLabel = Find<engine::Text>(root, "AllInfos/Data/GaugeContainer/Gauge/IcoRight/Label");
    m_gaugeProgress = Find<engine::Image>(root, "AllInfos/Data/GaugeContainer/Gauge/ContentGauge");
    m_nextArena = FindObject(root, "AllInfos/Data/NextArenaLabel");
    // Searched from the banner's own transform, hence only when the banner exists.
    if (m_nextArena) m_nextArenaLabel = Find<engine::Text>(m_nextArena->GetTransform(), "Label");
    m_coinsExplosion = Find<engine::UIParticleSystem>(root, "NextButton/CoinsExplode");
    if (auto* button = Find<engine::Button>(root, c_collectButtonPath))
        m_buttonSubscription =
            engine::EventSubscription<>(button->OnClick, [this] { OnNextLevelButtonClick(); });
    m_watchAgainButton = FindObject(root, c_watchAgainPath);
    if (auto* button = Find<engine::Button>(root, c_watchAgainPath))
        m_watchAgainSubscription = engine::EventSubscription<>(button->OnClick, [this] {
            // Not once the coins are on their way: the results must not change under the replay.
            if (m_skipped) return;
            if (const WatchAgain& watch = GetWorld()->Local<WatchAgain>(); watch.Available()) watch.Request();
        });
}

void SuccessView::Open(const Vosk::UI::ViewParameters& parameters) {
    DerbyView::Open(parameters);
    // Cleared for each opening; left set from an earlier round, it would make both buttons ignore
    // their clicks.
    m_skipped = false;
    // Only where something can play the round (the window); never headless or in the browser.
    if (m_watchAgainButton) m_watchAgainButton->SetActive(GetWorld()->Local<WatchAgain>().Available());
    StartRoutine(ResultsRoutine());
}

void SuccessView::PlaySound(const char* id) {
    if (auto* sound = Vosk::Sound::SoundManager::Instance()) sound->PlaySound(id);
}

// Computes and stores the rewards in one go before any animation, so leaving during the sequence
// does not lose the experience or level. It needs all five managers: with one missing it books
// nothing and returns default Results, and the panel is not filled.
SuccessView::Results SuccessView::BookRewards() {
    Results results;
    auto* save = Vosk::Core::SaveManager::Instance();
    CarsManager* cars = CarsManager::Instance();
    ProgressionManager* progression = ProgressionManager::Instance();
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    LevelManager* levels = LevelManager::Instance();
    if (!save || !cars || !progression || !inventory || !levels) {
        engine::Log::Error("[SuccessView] The results need the save store and the game managers");
        return results;
    }
    // Read before GoToNextLevel, so the panel names the round just played and the routine can add
    // the step itself.
    results.playerRank = save->GetLevel();
    const int position = cars->PlayerPosition();
    results.first = position == 1;

    // Taken before the experience is reset or added to below, since the gauge has to start from
    // the old value.
    const int exp = progression->GetCurrentExperience();
    const int gain = progression->GetExperiencePerPosition(position);
    int need = levels->GetLevel() ? levels->GetLevel()->ExperienceToNextLevel : 0;
    if (need <= 0) {
        // A level without a threshold would divide by zero; its bar counts as one point long.
        engine::Log::Error("[SuccessView] ExperienceToNextLevel must be above 0; using 1");
        need = 1;
    }
    // With 50 points, a gain of 30 and a need of 100 the bar ends at 0.8. With 80 points the sum
    // is 110, clamped to 1.0, which counts as a new level; the 10 points over are not carried on,
    // as that branch resets instead of adding. The saturating sum keeps huge values from wrapping
    // round.
    results.expRatioEnd = std::clamp(
        static_cast<float>(Vosk::Core::SaturatingAdd(exp, gain)) / static_cast<float>(need), 0.0f, 1.0f);
    results.nextLevel = results.expRatioEnd >= 1.0f;

    const int tempCoins = inventory->GetTempCurrency(c_coin);
    const int positionCoins = progression->GetCoinsPerPosition(position);
    // Asked before the level advances, so one is taken off for the level about to be gained: 1
    // rank to go becomes 0 and reads "New Arena Unlocked". The text is shown only when a level is
    // gained.
    results.nextArenaRanks = levels->GetNextArenaRanksToGo() - 1;
    m_coinsTotal = Vosk::Core::SaturatingAdd(tempCoins, positionCoins);

    // The new level is stored before the cleared experience so that the one flush below keeps both: a
    // process killed right after the results never has the bar emptied without the level gained.
    if (results.nextLevel) {
        save->GoToNextLevel();
        progression->ResetExperience();
    } else {
        progression->AddExperience(gain);
    }
    // Joins the coins gathered in the round, making the temporary amount match the total on the
    // button. The player's balance is credited later, in CollectRoutine.
    inventory->AddTempCurrency(c_coin, positionCoins);
    save->ForceSave();

    FillPanel(results, position, cars->PlayerKills(), static_cast<float>(exp) / static_cast<float>(need));
    return results;
}

// Puts the panel in its starting state, clearing what an earlier opening may have left: the arena
// banner, the confetti and a running gauge tween. The gauge begins at the ratio from before the
// gain, so the routine can animate the difference.
void SuccessView::FillPanel(const Results& results, int position, int kills, float expRatioStart) {
    if (m_nextArena) m_nextArena->SetActive(false);
    if (m_firstPlaceCup) m_firstPlaceCup->SetActive(results.first);
    if (m_confettisBlast) m_confettisBlast->Stop(true, true);
    if (m_confettisShower) m_confettisShower->Stop(true, true);
    SetText(m_rankLabel, "Round " + std::to_string(results.playerRank));
    if (m_positionBackground)
        m_positionBackground->SetColor(results.first ? m_firstColorBack : m_lastColorBack);
    if (m_positionForeground) m_positionForeground->SetColor(results.first ? m_firstColor : m_lastColor);
    SetText(m_positionLabel, PositionText(position));
    SetText(m_destroyedLabel, DestroyedText(kills));
    SetText(m_gaugeLeftLabel, std::to_string(results.playerRank));
    SetText(m_gaugeRightLabel, std::to_string(Vosk::Core::SaturatingAdd(results.playerRank, 1)));
    if (m_gaugeProgress) {
        // A tween still running would overwrite the fill set on the next line.
        engine::Tween::Kill(m_gaugeProgress);
        m_gaugeProgress->SetFillAmount(expRatioStart);
    }
    SetText(m_coinsButtonLabel, std::to_string(m_coinsTotal));
}

// Timeline in seconds: rewards booked and panel filled at 0, first-place effects at 0.5, gauge
// filling from 1.0 to 2.0, then the level change if there is one.
engine::Routine SuccessView::ResultsRoutine() {
    const Results results = BookRewards();
    if (m_animation) m_animation->Play();
    co_await engine::WaitForSeconds(0.5f);

    if (results.first) {
        PlaySound("cheer");
        PlaySound("bang");
        if (m_confettisBlast) m_confettisBlast->Play(true);
    }
    co_await engine::WaitForSeconds(0.5f);

    if (m_gaugeProgress)
        engine::Tween::FillAmount(m_gaugeProgress, results.expRatioEnd, 1.0f).SetEase(engine::Ease::Linear);
    // Matches the tween's one second, so the gauge is full before the level change empties it.
    co_await engine::WaitForSeconds(1.0f);

    if (!results.nextLevel) co_return;
    SetText(m_nextArenaLabel, NextArenaText(results.nextArenaRanks));
    if (m_nextArena) {
        m_nextArena->SetActive(true);
        if (auto* animator = m_nextArena->GetComponent<engine::Animator>()) animator->Play();
    }
    PlaySound("bang");
    // Both labels move up one level: after round 7 they go from 7 and 8 to 8 and 9, and the gauge
    // restarts empty between them.
    SetText(m_gaugeLeftLabel, std::to_string(Vosk::Core::SaturatingAdd(results.playerRank, 1)));
    SetText(m_gaugeRightLabel, std::to_string(results.playerRank + 2));
    if (m_gaugeProgress) {
        engine::Tween::Kill(m_gaugeProgress);
        m_gaugeProgress->SetFillAmount(0.0f);
    }
    if (m_confettisShower) m_confettisShower->Play(true);
}

void SuccessView::OnNextLevelButtonClick() {
    if (m_skipped) return;
    PlaySound("bang");
    // Set before the routine starts, so a second tap cannot start another collection during its
    // two seconds.
    m_skipped = true;
    StartRoutine(CollectRoutine());
}

// Lets the coin burst play for a second before crediting, then waits another second before leaving
// the results. The level is completed even when there is no inventory to credit.
engine::Routine SuccessView::CollectRoutine() {
    if (m_coinsExplosion) m_coinsExplosion->Play(true);
    co_await engine::WaitForSeconds(1.0f);
    if (auto* inventory = Vosk::Inventory::InventoryManager::Instance()) {
        inventory->CreditTempCurrency(c_coin);
        // Cleared after crediting, never before, or there would be nothing to credit; left in
        // place, the coins would count again in the next round's total.
        inventory->SetTempCurrency(c_coin, 0);
        // Collected coins are on disk at once, not at the next quit.
        if (auto* save = Vosk::Core::SaveManager::Instance()) save->ForceSave();
    }
    co_await engine::WaitForSeconds(1.0f);
    if (GameManager* game = GameManager::Instance()) game->CompleteLevel(true);
}
