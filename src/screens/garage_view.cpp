/*
 * Keeps one selection, m_index into m_cars, and redraws the screen from it. Initialize finds the
 * child widgets and connects their events, Open selects the equipped car and the arrows move the
 * index. These paths, a purchase and an upgrade all lead to RefreshCar, which reloads the model
 * only when the car id has changed and then updates colour, name, swatches, bars and buttons.
 * Ownership, prices and levels are not cached here: they are read again on each refresh. Buying,
 * playing and picking a colour also save the progress.
 */
#include "screens/garage_view.h"

#include "core/save_manager.h"
#include "core/state_manager.h"
#include "core/utils/transform_utils.h"
#include "engine/base/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/time.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "fx/car_material_swap.h"
#include "game/car_stats.h"
#include "game/color_palette.h"
#include "game/progression_manager.h"
#include "screens/color_picker.h"
#include "screens/screen_feedback.h"
#include "screens/stats_bar.h"
#include "ui/ui_manager.h"
#include "vehicles/car.h"

namespace {
using Vosk::Inventory::InventoryItem;
using Vosk::Inventory::InventoryItemState;
using Vosk::Inventory::InventoryManager;

// The distance is a setting of the whole world's renderer, not of this view, so ShowGarageSet has
// to put the arena value back when the garage is hidden.
constexpr float c_shadowDistanceGarage = 40.0f;
constexpr float c_shadowDistanceArena = 200.0f;

// Gives null for a null root, a path without a child or a child without the component, so callers
// need only one test.
template <typename T>
T* ChildComponent(const engine::Transform* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* child = root->Find(path);
    return child ? child->GetGameObject()->GetComponent<T>() : nullptr;
}

// A purchase, the car taken into a round and a new colour are written to disk when they happen (the
// save is atomic): a game killed afterwards keeps them.
void SaveProgress() {
    if (auto* save = Vosk::Core::SaveManager::Instance()) save->ForceSave();
}

void SetShadowDistance(engine::World* world, float distance) {
    if (world) world->GetSystem<engine::RenderSystem>().Settings.ShadowDistance = distance;
}

// Replaces the words NAME and TAGLINE of the template in one pass, so a name that itself contains
// "TAGLINE" is shown as it is.
std::string FillNameTemplate(const std::string& pattern, const std::string& name,
                             const std::string& tagLine) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        // Inserted text goes straight to the output and is not scanned again. With "NAME: TAGLINE"
        // the index jumps from 0 to 4, copies two characters, then jumps from 6 to 13. Near the
        // end compare() clips its length, so a cut word such as "NAM" is copied letter by letter.
        if (pattern.compare(i, 4, "NAME") == 0) {
            out += name;
            i += 4;
        } else if (pattern.compare(i, 7, "TAGLINE") == 0) {
            out += tagLine;
            i += 7;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

// The palette colour at the shared index; a palette shorter than the index wraps around, so every owned
// car shows one of its own colours.
bool PaletteColor(const CarStats* stats, int index, engine::Color& out) {
    // On false the output colour is left untouched, and RefreshColor then does not paint the car.
    if (!stats || !stats->ColorPalette || stats->ColorPalette->Colors.empty()) return false;
    const auto& colors = stats->ColorPalette->Colors;
    const int size = static_cast<int>(colors.size());
    // The remainder of a negative number is negative in C++, hence the second step. With 5
    // colours, index 7 gives 2, and index -1 gives (-1 + 5) % 5 = 4.
    out = colors[((index % size) + size) % size];
    return true;
}
}  // namespace

void GarageView::Initialize() {
    engine::Transform* root = GetTransform();
    m_carName.Reset(ChildComponent<engine::Text>(root, "All/CarName/LabelName"));
    // The template must be read before the first refresh overwrites the label; every later name is
    // filled in from this stored copy.
    if (engine::Text* label = m_carName.Get()) m_carNameString = label->GetText();
    if (auto* inventory = InventoryManager::Instance()) m_cars = inventory->GetItems("car");
    if (m_cars.empty()) engine::Log::Warning("[GarageView] No car in the catalogue");

    // The 3D set is a separate object linked through m_garageContent, so its paths start from its
    // own transform and not from the view's.
    if (engine::GameObject* set = m_garageContent.Get()) {
        engine::Transform* setRoot = set->GetTransform();
        if (engine::Transform* stand = setRoot->Find("Pivot/Stand"))
            m_modelRoot.Reset(stand->GetGameObject());
        m_upgradeParticle.Reset(
            ChildComponent<engine::ParticleSystem>(setRoot, "Pivot/Stand/UpgradeParticle"));
        m_buyParticle.Reset(ChildComponent<engine::ParticleSystem>(setRoot, "Pivot/Stand/BuyParticle"));
    } else {
        engine::Log::Warning("[GarageView] No garage set");
    }

    m_colorPicker.Reset(GetComponentInChildren<ColorPicker>(true));
    if (ColorPicker* picker = m_colorPicker.Get())
        picker->OnColorSelected.Add([this](const engine::Color& c, int i) { OnColorSelected(c, i); });
    m_speedBar.Reset(ChildComponent<StatsBar>(root, "All/ColorsAndStats/Stats/SpeedBar"));
    m_steerBar.Reset(ChildComponent<StatsBar>(root, "All/ColorsAndStats/Stats/SteerBar"));
    m_strengthBar.Reset(ChildComponent<StatsBar>(root, "All/ColorsAndStats/Stats/StrengthBar"));
    // The loop takes pointers to the refs to avoid copying them. All three bars share one handler,
    // since an upgrade refreshes the whole car anyway.
    for (const auto* bar : {&m_speedBar, &m_steerBar, &m_strengthBar}) {
        if (StatsBar* b = bar->Get()) b->OnLevelUpgraded.Add([this] { OnUpgraded(); });
    }
    m_playButton.Reset(ChildComponent<engine::Button>(root, "All/PlayButton"));
    m_buyButton.Reset(ChildComponent<engine::Button>(root, "All/BuyButton"));
    if (engine::Button* play = m_playButton.Get()) play->OnClick.Add([this] { OnPlayButtonClicked(); });
    if (engine::Button* buy = m_buyButton.Get()) buy->OnClick.Add([this] { OnBuyButtonClicked(); });
    if (auto* left = ChildComponent<engine::Button>(root, "All/LeftArrow"))
        left->OnClick.Add([this] { OnLeftArrowClicked(); });
    if (auto* right = ChildComponent<engine::Button>(root, "All/RightArrow"))
        right->OnClick.Add([this] { OnRightArrowClicked(); });
    // Hides the set and applies the arena shadow distance; OnEnable switches both to the garage.
    ShowGarageSet(false);
}

void GarageView::OnEnable() {
    ShowGarageSet(true);
}

void GarageView::OnDisable() {
    ShowGarageSet(false);
}

void GarageView::ShowGarageSet(bool show) {
    SetShadowDistance(GetWorld(), show ? c_shadowDistanceGarage : c_shadowDistanceArena);
    if (engine::GameObject* set = m_garageContent.Get()) set->SetActive(show);
}

void GarageView::Update() {
    // Scaling by the frame time keeps the speed independent of the frame rate: at 60 frames per
    // second a step is 0.5 degrees. The car turns too, being a child of the stand.
    if (engine::GameObject* stand = m_modelRoot.Get())
        stand->GetTransform()->Rotate({0.0f, c_standTurnRate * engine::Time::DeltaTime(), 0.0f});
}

// Null only for an empty catalogue. The index needs no range check here because Open sets it to 0
// or to a found position and the arrows wrap it. The item stays owned by m_cars.
const InventoryItem* GarageView::ShownCar() const {
    if (m_cars.empty()) return nullptr;
    return m_cars[static_cast<size_t>(m_index)].get();
}

bool GarageView::IsOwned(const std::string& id) const {
    auto* inventory = InventoryManager::Instance();
    // Any state other than NONE counts as owned; without an inventory manager no car does.
    return inventory && inventory->GetItemState(id) != InventoryItemState::NONE;
}

void GarageView::Open(const Vosk::UI::ViewParameters& parameters) {
    Vosk::UI::DerbyView::Open(parameters);
    // The first car is the fallback when there is no progression manager or the equipped id is not
    // in the catalogue.
    m_index = 0;
    if (auto* progression = ProgressionManager::Instance()) {
        const std::string equipped = progression->GetEquipedCar();
        for (size_t i = 0; i < m_cars.size(); ++i) {
            if (m_cars[i]->Id == equipped) m_index = static_cast<int>(i);
        }
    }
    // Forgetting the last id makes RefreshCar reload the model even for the same car, so each
    // opening replays the drop.
    m_currentCarId.clear();
    RefreshCar();
}

void GarageView::RefreshCar() {
    const InventoryItem* car = ShownCar();
    if (!car) return;
    const bool owned = IsOwned(car->Id);
    // Must run before RefreshColor, which works on the model and material swap set up here. After
    // an upgrade or purchase the id is unchanged, so the model stays and does not drop again.
    if (car->Id != m_currentCarId) ReloadModel(*car);
    RefreshColor(*car, owned);
    m_currentCarId = car->Id;

    const auto* stats = dynamic_cast<const CarStats*>(car);
    if (engine::Text* label = m_carName.Get()) {
        label->SetText(FillNameTemplate(m_carNameString, owned && stats ? stats->Name : "???",
                                        owned && stats ? stats->TagLine : ""));
    }
    if (ColorPicker* picker = m_colorPicker.Get()) {
        picker->Init(stats && stats->ColorPalette ? stats->ColorPalette->Colors
                                                  : std::vector<engine::Color>{});
    }
    if (auto* progression = ProgressionManager::Instance(); progression && stats) {
        if (StatsBar* bar = m_speedBar.Get())
            bar->SetValues(car->Id, stats->BaseSpeed, progression->GetSpeed(car->Id));
        if (StatsBar* bar = m_steerBar.Get())
            bar->SetValues(car->Id, stats->BaseSteer, progression->GetSteer(car->Id));
        if (StatsBar* bar = m_strengthBar.Get())
            bar->SetValues(car->Id, stats->BaseStrength, progression->GetStrength(car->Id));
    }
    RefreshButtons(*car, owned);
}

void GarageView::ReloadModel(const InventoryItem& car) {
    if (Car* previous = m_previewModel.Get()) engine::Destroy(previous->GetGameObject());
    // Both refs are cleared before the early returns below, so that without a stand or template
    // RefreshColor finds nothing to paint.
    m_previewModel.Reset(nullptr);
    m_materialSwap.Reset(nullptr);
    engine::GameObject* stand = m_modelRoot.Get();
    if (!stand) return;
    // Update has been turning the stand, so it goes back to a fixed orientation and each new car
    // starts at the same angle.
    stand->GetTransform()->SetLocalRotation(engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    engine::GameObject* source = car.GetTemplate();
    if (!source) {
        engine::Log::Warning("[GarageView] No template for car : " + car.Id);
        return;
    }
    engine::GameObject* model = GetWorld()->Instantiate(*source, stand->GetTransform());
    model->SetActive(true);
    Car* preview = model->GetComponent<Car>();
    if (preview) preview->EnterGarageMode();
    m_previewModel.Reset(preview);
    m_materialSwap.Reset(model->AddComponent<CarMaterialSwap>());
    engine::Transform* t = model->GetTransform();
    Vosk::Core::TransformUtils::Reset(t);
    // The height has to be set after the reset, which would otherwise cancel it. The tween then
    // brings the model from 20 down to 0 in one second, with a bounce.
    t->SetLocalPosition({0.0f, c_dropHeight, 0.0f});
    engine::Tween::LocalMoveY(t, 0.0f, 1.0f).SetEase(engine::Ease::OutBounce);
    ScreenFeedback::PlaySound("vroom");
}

void GarageView::RefreshColor(const InventoryItem& car, bool owned) {
    if (!owned) {
        // A car not owned gets the hidden material over its model and is not painted, so the
        // silhouette gives away no colour.
        if (CarMaterialSwap* swap = m_materialSwap.Get()) swap->SwapMaterial(m_hiddenMaterial);
        return;
    }
    auto* progression = ProgressionManager::Instance();
    engine::Color color;
    // The progression stores one colour index for all cars, and each car looks it up in its own
    // palette.
    if (Car* model = m_previewModel.Get();
        model && progression &&
        PaletteColor(dynamic_cast<const CarStats*>(&car), progression->GetCarColor(), color))
        model->SetColor(color);
}

void GarageView::RefreshButtons(const InventoryItem& car, bool owned) {
    engine::Button* play = m_playButton.Get();
    engine::Button* buy = m_buyButton.Get();
    // Play and buy exclude each other: an owned car shows the first, any other car the second with
    // its price.
    if (play) play->GetGameObject()->SetActive(owned);
    if (!buy) return;
    buy->GetGameObject()->SetActive(!owned);
    if (owned) return;
    if (auto* price = buy->GetGameObject()->GetComponentInChildren<engine::Text>(true))
        price->SetText(std::to_string(car.CurrencyAmount) + " <sprite=0>");
    // Lit whatever the coins: a tap without enough of them says so ("Not enough money") instead of doing
    // nothing.
    buy->SetInteractable(true);
}

void GarageView::OnRightArrowClicked() {
    if (m_cars.empty()) return;
    const int count = static_cast<int>(m_cars.size());
    // Adding the count first keeps the value from going negative: with 5 cars, index 0 gives (0 -
    // 1 + 5) % 5 = 4, the last car.
    m_index = (m_index - 1 + count) % count;
    RefreshCar();
    ScreenFeedback::PlaySound("select");
}

void GarageView::OnLeftArrowClicked() {
    if (m_cars.empty()) return;
    m_index = (m_index + 1) % static_cast<int>(m_cars.size());
    RefreshCar();
    ScreenFeedback::PlaySound("select");
}

void GarageView::OnBuyButtonClicked() {
    const InventoryItem* car = ShownCar();
    auto* inventory = InventoryManager::Instance();
    if (!car || !inventory) return;
    // Without enough coins the message opens on top of the garage, and neither the inventory nor
    // the save is touched.
    if (!inventory->CanBuyItem(car->Id)) {
        if (auto* views = Vosk::UI::UIManager::Instance())
            views->OpenViewAdditive("message", std::string("Not enough money"));
        return;
    }
    if (!inventory->BuyItem(car->Id, false)) return;
    SaveProgress();
    if (engine::ParticleSystem* particle = m_buyParticle.Get()) particle->Play();
    // The id does not change with a purchase, so RefreshCar keeps this model. The silhouette
    // material has to come off here, before the refresh paints the car.
    if (CarMaterialSwap* swap = m_materialSwap.Get()) swap->RestoreMaterials();
    RefreshCar();
    ScreenFeedback::PlaySound("vroom");
    ScreenFeedback::HapticHeavy();
}

void GarageView::OnPlayButtonClicked() {
    const InventoryItem* car = ShownCar();
    if (!car) return;
    // Equipping comes before saving, and saving before the state change, so the file already holds
    // the chosen car when the round begins. Ownership is left to RefreshButtons, which hides the
    // play button for other cars.
    if (auto* inventory = InventoryManager::Instance()) inventory->EquipItem(car->Id);
    SaveProgress();
    ScreenFeedback::PlaySound("startup");
    if (auto* states = Vosk::Core::StateManager::Instance()) states->ChangeState("game");
    ScreenFeedback::HapticLight();
}

void GarageView::OnColorSelected(const engine::Color& color, int index) {
    const InventoryItem* car = ShownCar();
    if (!car || !IsOwned(car->Id)) return;
    ScreenFeedback::PlaySound("spray", 0.4f, 1.0f);
    // Only the index is stored, not the colour, so the choice carries over to the other cars
    // through their palettes.
    if (auto* progression = ProgressionManager::Instance()) progression->SetCarColor(index);
    SaveProgress();
    if (Car* model = m_previewModel.Get()) model->SetColor(color);
}

void GarageView::OnUpgraded() {
    // Reads the new levels back into the bars; the model on the stand is kept.
    RefreshCar();
    if (engine::ParticleSystem* particle = m_upgradeParticle.Get()) particle->Play();
    ScreenFeedback::PlaySound("repair");
    ScreenFeedback::HapticHeavy();
}
