/*
 * Builds the field of a match, runs it and ends it. Init clears the old field and places the
 * player's car and its opponents evenly on the arena's spawn circle; StartGame then sets them
 * going, and Update kills fallen cars, wears down long matches and watches for a result. m_cars is
 * the list these steps share, with the player's car in slot 0 and m_engineEligible running
 * parallel to it. m_fieldChanges is raised whenever that list changes, so that GetClosestCar knows
 * when its grid is out of date.
 */
#include "game/cars_manager.h"

#include "vehicles/player_marker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "core/utils/list_utils.h"
#include "core/utils/saturating.h"
#include "engine/base/log.h"
#include "engine/physics/physics_queries.h"
#include "engine/render/skid_marks.h"
#include "engine/scene/time.h"
#include "game/car_stats.h"
#include "game/inventory_manager.h"
#include "game/level_manager.h"
#include "game/managers_match_context.h"
#include "game/nearest_car_scan.h"
#include "game/progression_manager.h"
#include "pilots/ia_pilot.h"
#include "pilots/pilot_names.h"
#include "pilots/player.h"
#include "vehicles/car.h"
#include "vehicles/car_damages.h"
#include "vehicles/car_sound_engine.h"
#include "vehicles/player_marker.h"

using Vosk::Inventory::InventoryItemState;
using Vosk::Inventory::InventoryManager;

void CarsManager::Awake() {
    // Registration is left to the lazy lookup of Instance().
    if (engine::World* world = GetWorld()) InstallManagersMatchContext(*world);
    m_skidMarks = GetComponent<engine::SkidMarks>();
    // The rank damage multiplier grows with the time since the match started.
    if (auto* progression = ProgressionManager::Instance()) {
        // The progression holds on to this function, so it captures a Ref instead of a bare `this`
        // and answers 0 once the manager is gone.
        engine::Ref<CarsManager> self(this);
        progression->SetMatchStartTimeSource([self] { return self ? self->GameTime() : 0.0f; });
    }
}

void CarsManager::OnDestroy() {
    m_killSubscription.Reset();
}

// m_playerCar is a plain pointer that cannot tell when its car is destroyed; the Ref to the car's
// object can, so it is asked first.
Car* CarsManager::GetPlayerCar() const {
    return m_playerCarObject ? m_playerCar : nullptr;
}

void CarsManager::Clean() {
    for (auto& object : m_carObjects) {
        if (object) engine::Destroy(object.Get());
    }
    // The player's car is never put in m_carObjects, so it needs its own destroy.
    if (m_playerCarObject) engine::Destroy(m_playerCarObject.Get());
    m_killSubscription.Reset();
    m_cars.clear();
    ++m_fieldChanges;
    m_carObjects.clear();
    m_drawnIds.clear();
    m_engineEligible.clear();
    m_playerCar = nullptr;
    m_playerCarObject.Reset();
    if (m_skidMarks) m_skidMarks->Clear();
    m_inGame = false;
    // A match torn down during its 2 s ending (the reset key) must not jump to the results afterwards.
    CancelInvoke("EndMatch");
}

// Clean comes first so that no car or subscription of the previous match survives into this one.
// The cars are reset last, once the whole field stands.
void CarsManager::Init() {
    Clean();
    BuildCars();
    m_killSubscription = {Car::OnPlayerKilledCar, [this] { OnPlayerKilledCar(); }};
    // The player starts in last place, 20th of 20, until CheckMatchEnd counts the living cars.
    m_playerPosition = m_carCount;
    m_playerKills = 0;
    for (Car* car : m_cars)
        car->Reset();
}

// Copies the item's template under this manager. Null, with an error logged, when the template is
// missing or has no Car; callers skip the slot or give up the match.
Car* CarsManager::CreateCar(const CarStats& item) const {
    engine::GameObject* tmpl = item.GetTemplate();
    if (!tmpl) {
        engine::Log::Error("[CarsManager] No template '" + item.Template + "' for car " + item.Id);
        return nullptr;
    }
    engine::GameObject* copy = GetWorld()->Instantiate(*tmpl, GetTransform(), true);
    Car* car = copy->GetComponent<Car>();
    if (!car) {
        engine::Log::Error("[CarsManager] Template '" + item.Template + "' has no Car");
        // Removed at once, so that a copy without a Car does not linger in the scene.
        engine::DestroyImmediate(copy);
    }
    return car;
}

namespace {

const engine::Color& PaletteColor(const CarStats& item, int index) {
    static const engine::Color white = engine::Color::White();
    if (!item.ColorPalette || item.ColorPalette->Colors.empty()) return white;
    const auto& colors = item.ColorPalette->Colors;
    if (index < 0 || index >= static_cast<int>(colors.size())) {
        engine::Log::Warning("[CarsManager] Colour " + std::to_string(index) + " is outside the palette of " +
                             item.Id);
        // Index 0 exists here, as an empty palette has already returned white.
        index = 0;
    }
    return colors[index];
}

// Colours closer than this (RGB distance, channels 0..1) to the player's read as the same car.
constexpr float c_playerColorClearance = 0.3f;

// A palette colour for an opponent, drawn among those that do not look like the player's car; white when
// the palette has none to offer.
engine::Color OpponentColor(const std::vector<engine::Color>& palette, const engine::Color& player) {
    std::vector<engine::Color> allowed;
    for (const engine::Color& c : palette) {
        const float dr = c.r - player.r, dg = c.g - player.g, db = c.b - player.b;
        // Squared distances spare the root: the limit is 0.3 * 0.3 = 0.09. Against a player of (1,
        // 0, 0), the colour (0.9, 0.1, 0) gives 0.02 and is left out.
        if (dr * dr + dg * dg + db * db >= c_playerColorClearance * c_playerColorClearance)
            allowed.push_back(c);
    }
    if (allowed.empty()) {
        const engine::Color white = engine::Color::White();
        // White must pass the same test; beside a nearly white player's car a dark grey is used
        // instead.
        const float dr = 1.0f - player.r, dg = 1.0f - player.g, db = 1.0f - player.b;
        return dr * dr + dg * dg + db * db >= c_playerColorClearance * c_playerColorClearance
                   ? white
                   : engine::Color(0.15f, 0.15f, 0.15f);
    }
    return Vosk::Core::ListUtils::Random(allowed);
}

// The player's own name in the kill feed: the saved nickname once one is set, "YOU" while the store holds
// none or its stock "Player" (which it writes on first start).
std::string PlayerLogin() {
    Vosk::Core::SaveManager* save = Vosk::Core::SaveManager::Instance();
    const std::string name = save ? save->GetPlayerName() : std::string();
    return name.empty() || name == "Player" ? "YOU" : name;
}

}  // namespace

// The player's car is made first, because the opponents' colours are chosen against it. A failure
// before the placing loop leaves m_cars empty, which StartGame answers by going back to the menu.
void CarsManager::BuildCars() {
    LevelManager* levels = LevelManager::Instance();
    InventoryManager* inventory = InventoryManager::Instance();
    ProgressionManager* progression = ProgressionManager::Instance();
    const auto level = levels ? levels->GetLevel() : nullptr;
    if (!level || !inventory || !progression) {
        engine::Log::Error(
            "[CarsManager] Cannot build a match without a level, an inventory and a progression");
        m_carCount = 0;
        return;
    }
    m_carCount = levels->FieldSize();

    // The player's car: the first equipped car.
    auto equipped = inventory->GetItems(c_carItemType, InventoryItemState::EQUIPPED);
    const auto* playerItem =
        equipped.empty() ? nullptr : dynamic_cast<const CarStats*>(equipped.front().get());
    if (!playerItem) {
        engine::Log::Error("[CarsManager] No equipped car to build the match with");
        m_carCount = 0;
        return;
    }
    m_playerCar = CreateCar(*playerItem);
    if (!m_playerCar) {
        m_carCount = 0;
        return;
    }
    m_playerCarObject.Reset(m_playerCar->GetGameObject());
    m_playerCar->GetGameObject()->AddComponent<Player>();
    m_playerCar->SetColor(PaletteColor(*playerItem, progression->GetCarColor()));
    m_playerCar->SetPlayer(true);
    PlayerMarker::AttachTo(*m_playerCar);
    if (Pilot* pilot = m_playerCar->GetPilot()) pilot->SetLogin(PlayerLogin());
    // Level bonuses may lift a stat above 5; SetCarStats clamps it.
    SetCarStats(m_playerCar, progression->GetSpeed() + level->SpeedBonus,
                progression->GetSteer() + level->SteerBonus,
                progression->GetStrength() + level->StrengthBonus);

    if (m_carCount <= 0) return;
    if (level->OpponentsCars.empty()) {
        engine::Log::Error("[CarsManager] The level lists no opponent cars");
    }
    const float radius = levels->GetArena() ? levels->GetArena()->SpawnRadius() : 80.0f;
    // Angle between neighbouring slots: 18 degrees for 20 cars.
    const float step = 2.0f * engine::Math::Pi / static_cast<float>(m_carCount);
    for (int i = 0; i < m_carCount; ++i) {
        // The draw happens for the player's slot too, which keeps the random sequence of the field.
        const std::string id = Vosk::Core::ListUtils::Random(level->OpponentsCars);
        m_drawnIds.push_back(id);
        const auto* item = dynamic_cast<const CarStats*>(inventory->GetItem(id).get());
        Car* car = m_playerCar;
        // Slot 0 belongs to the player's car, so a drawn id that is not in the catalogue matters
        // only from slot 1 on.
        if (i > 0) {
            if (!item) {
                engine::Log::Error("[CarsManager] '" + id + "' is not a car of the catalogue");
                // The slot stays empty and the other cars keep their angles.
                continue;
            }
            car = CreateCar(*item);
            if (!car) continue;
        }
        // The quarter turn back puts slot 0, the player, at (0, -radius). With 20 cars and a
        // radius of 80, slot 5 has angle 0 and stands at (80, 0).
        const float angle = step * static_cast<float>(i) - engine::Math::Pi / 2.0f;
        const float x = radius * std::cos(angle);
        const float z = radius * std::sin(angle);
        const float y = GetGroundHeight({x, 0.0f, z});
        car->GetTransform()->SetLocalPosition({x, y, z});
        if (i > 0) {
            const auto& colors =
                item->ColorPalette ? item->ColorPalette->Colors : std::vector<engine::Color>{};
            car->SetColor(OpponentColor(colors, m_playerCar->Color()));
            car->GetGameObject()->AddComponent<IAPilot>();
            if (Pilot* pilot = car->GetPilot()) pilot->SetLogin(PilotNames::GetNickName());
            int speed = item->BaseSpeed, steer = item->BaseSteer, strength = item->BaseStrength;
            // Each extra point goes to one of the three stats at random, so two cars of the same
            // model can differ. Points that lift a stat above 5 have no effect, since SetCarStats
            // clamps.
            const int extra = level->OpponentsExtraStats.Value();
            for (int point = 0; point < extra; ++point) {
                switch (engine::Random::Range(0, 3)) {
                    case 0:
                        ++speed;
                        break;
                    case 1:
                        ++steer;
                        break;
                    default:
                        ++strength;
                        break;
                }
            }
            SetCarStats(car, speed, steer, strength);
            m_carObjects.emplace_back(car->GetGameObject());
        }
        m_cars.push_back(car);
        ++m_fieldChanges;
    }
    // Sized after the loop, since skipped slots can make m_cars shorter than m_carCount.
    m_engineEligible.assign(m_cars.size(), false);
}

// Maps levels 0 to 5 linearly onto the manager's ranges: level 3 is 0.6, which in a range of 10 to
// 20 gives 16. Speed drives both velocity and acceleration. Strength runs backwards, so that level
// 5 gives the lowest damage multiplier and level 0 the highest.
void CarsManager::SetCarStats(Car* car, int speed, int steer, int strength) const {
    const float s = engine::Math::Clamp01(static_cast<float>(speed) / 5.0f);
    const float t = engine::Math::Clamp01(static_cast<float>(steer) / 5.0f);
    const float g = engine::Math::Clamp01(static_cast<float>(strength) / 5.0f);
    auto lerp = [](const Vosk::Types::MinMaxFloat& range, float f) {
        return range.min + f * (range.max - range.min);
    };
    car->InitStats(lerp(m_velocityRange, s), lerp(m_accelerationRange, s), lerp(m_steeringRange, t),
                   lerp(m_damageMultiplierRange, 1.0f - g));
}

void CarsManager::StartGame() {
    if (m_cars.empty()) {
        // A field that could not be built (bad content, reported when building) is no match to win or
        // lose: back to the menu instead of results for a match that never was.
        engine::Log::Error("[CarsManager] No cars to start the match with; back to the menu");
        if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("menu");
        return;
    }
    for (Car* car : m_cars)
        car->StartGame();
    // Two clocks start here: m_gameTime stamps real time, while m_matchTime adds up frame times in
    // WearOutLongMatch and decides when the wear begins.
    m_gameTime = engine::Time::RealtimeSinceStartup();
    m_matchTime = 0.0f;
    m_inGame = true;
}

void CarsManager::KillCar(Car* toKill) {
    if (toKill) toKill->Kill();
}

int CarsManager::CarsAlive() const {
    return static_cast<int>(
        std::count_if(m_cars.begin(), m_cars.end(), [](const Car* c) { return c->Alive(); }));
}

// Falls and wear come before the check, so that a car lost to either already counts in this
// frame's result. Fallen cars are still killed during the ending delay, when m_inGame is false,
// but the result is no longer touched.
void CarsManager::Update() {
    auto* states = Vosk::Core::StateManager::Instance();
    const bool inGameState = states && states->CurrentState() == "game";
    if (inGameState) KillFallenCars();
    if (m_inGame && inGameState) {
        WearOutLongMatch();
        CheckMatchEnd();
    }
    UpdateEngineEligibility();
}

void CarsManager::KillFallenCars() {
    const LevelManager* levels = LevelManager::Instance();
    const ::Arena* arena = levels ? levels->GetArena() : nullptr;
    // Without an arena the fixed c_deathHeight applies.
    const float fallHeight = arena ? arena->FallHeight() : c_deathHeight;
    for (Car* car : m_cars) {
        if (car->Alive() && car->GetPosition().y < fallHeight) car->Kill();
    }
}

void CarsManager::WearOutLongMatch() {
    const float dt = engine::Time::DeltaTime();
    m_matchTime += dt;
    const float over = m_matchTime - c_suddenDeathTime;
    if (over <= 0.0f) return;
    // The rate grows with the time past the limit, so the total grows with its square: 10 seconds
    // over adds up to about 50 times c_suddenDeathWear. Living cars, the player's included, get
    // the same amount.
    const float amount = c_suddenDeathWear * over * dt;
    for (Car* car : m_cars) {
        if (!car->Alive()) continue;
        if (CarDamages* damages = car->GetDamages()) damages->Wear(amount);
    }
}

// The match is decided when the player is out, however many opponents remain, or when no opponent
// is left.
void CarsManager::CheckMatchEnd() {
    int playersAlive = 0, othersAlive = 0;
    for (const Car* car : m_cars) {
        if (!car->Alive()) continue;
        if (car->IsPlayer())
            ++playersAlive;
        else
            ++othersAlive;
    }
    bool decided = false;
    if (playersAlive > 0) {
        // The count includes the player: with three opponents alive the position is 4, and the
        // sole survivor gets 1.
        m_playerPosition = CarsAlive();
        decided = othersAlive == 0;
    } else {
        // The position keeps its value from the last check while the player was alive.
        decided = true;
    }
    if (!decided) return;
    // Cleared before the delay, or Update would check again next frame and schedule another
    // ending. The name given to Invoke is the one Clean cancels.
    m_inGame = false;
    Invoke("EndMatch", c_endDelay, [this] { EndMatch(); });
}

void CarsManager::EndMatch() {
    for (Car* car : m_cars)
        car->EndGame();
    if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("success");
}

// Picks the cars whose engines may be heard: the player's own and up to c_engineSounds of the
// nearest living opponents. The flags are rebuilt from nothing each time, so a car that dies or
// falls behind loses its place.
void CarsManager::UpdateEngineEligibility() {
    Car* player = GetPlayerCar();
    if (player) {
        const engine::Vector3 playerPosition = player->GetPosition();
        m_distances.clear();
        m_engineEligible.assign(m_cars.size(), false);
        for (size_t i = 0; i < m_cars.size(); ++i) {
            Car* car = m_cars[i];
            const bool isPlayer = car == player;
            m_engineEligible[i] = isPlayer;
            if (car->Alive() && !isPlayer) {
                // Squared distances sort in the same order as real ones. The index is kept because
                // sorting breaks the match with m_cars.
                m_distances.push_back(
                    {static_cast<int>(i), engine::Math::SqrMagnitude(car->GetPosition() - playerPosition)});
            }
        }
        std::sort(m_distances.begin(), m_distances.end(),
                  [](const PlayerDistance& a, const PlayerDistance& b) { return a.distance < b.distance; });
        // Near the end of a match fewer opponents than c_engineSounds may be left.
        const size_t count = std::min(m_distances.size(), static_cast<size_t>(c_engineSounds));
        for (size_t k = 0; k < count; ++k)
            m_engineEligible[m_distances[k].index] = true;
    }
    // The cars' sound engines follow the flags (kept from the last frame that had a player's car) and
    // measure their distance to the player's car.
    for (size_t i = 0; i < m_cars.size(); ++i) {
        if (CarSoundEngine* sound = m_cars[i]->GetSoundEngine()) {
            sound->SetEligibility(IsEngineEligible(i));
            // Null when there is no player's car.
            sound->SetPlayerCar(player);
        }
    }
}

// Runs on the event that Init subscribes to, and counts the kill twice: in the progression and in
// this match's own tally.
void CarsManager::OnPlayerKilledCar() {
    if (auto* progression = ProgressionManager::Instance()) progression->AddPlayerKill();
    m_playerKills = Vosk::Core::SaturatingAdd(m_playerKills, 1);
}

Car* CarsManager::GetClosestCar(const Car* car, float& distance) const {
    // The cars move between two searches of one frame (each car's own update runs between its
    // neighbours' pilots), so every search reads current positions: a large field's from the grid,
    // which files again each car that moved, a small field's by scanning every position node (only the
    // list of nodes is kept, renewed each frame and whenever the field changed).
    const engine::World* world = GetWorld();
    // Without a world the frame is always -1, so the caches are then renewed only when the field
    // changes.
    const int64_t frame = world ? static_cast<int64_t>(world->GetTime().FrameCount) : -1;
    if (m_cars.size() >= c_closestCarGridFieldSize) {
        if (frame != m_gridFrame || m_fieldChanges != m_gridFieldChanges ||
            m_closestCarGrid.Size() != m_cars.size()) {  // a cloned manager's grid starts empty
            // Later searches of the same frame reuse this list; Find takes care of cars that have
            // moved since.
            m_closestCarGrid.Follow(m_cars);
            m_gridFrame = frame;
            m_gridFieldChanges = m_fieldChanges;
        }
        return m_closestCarGrid.Find(car, distance);
    }
    // A small field has no use for the grid. Emptying it also makes the size test above fail, so
    // the grid is filled afresh if the field grows again.
    if (m_closestCarGrid.Size() > 0) m_closestCarGrid.Clear();
    // The lists are compared as well as the frame, since a field rebuilt within one frame would
    // otherwise be searched through the nodes of the old cars.
    if (frame != m_searchFrame || m_searchCars != m_cars) {
        m_searchCars = m_cars;
        m_searchNodes.clear();
        for (const Car* other : m_cars)
            m_searchNodes.push_back(other->PositionNode());
        m_searchFrame = frame;
    }
    // m_searchNodes was filled in the order of m_searchCars, so index i means the same car in
    // both.
    return ScanNearestCar(
        m_searchCars, car, car->GetPosition(), [this](size_t i) { return m_searchNodes[i]->GetPosition(); },
        distance);
}

// Casts from 100 units above the point to 100 below it, against the "Ground" layer alone, so that
// cars and scenery on other layers are not taken for the floor. With y = 0 it finds ground between
// 100 and -100; a miss gives height 0.
float CarsManager::GetGroundHeight(const engine::Vector3& position) const {
    engine::RaycastHit hit;
    const unsigned ground = engine::LayerMask::GetMask({"Ground"});
    if (engine::Physics::Raycast({position.x, position.y + 100.0f, position.z}, engine::Math::Down, 200.0f,
                                 ground, hit)) {
        return hit.Point.y;
    }
    return 0.0f;
}
