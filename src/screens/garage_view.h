#pragma once
// The garage (state "garage"): the catalogue of cars one at a time on a turning stand in a small 3D
// set, with arrows to browse, a buy button, colour swatches, three upgradeable stat bars and the play
// button. A car the player does not own shows as a silhouette, its name hidden.
//
// Children: "All/CarName/LabelName" (name template with the words NAME and TAGLINE), "All/LeftArrow",
// "All/RightArrow", "All/BuyButton" (its first label shows the price), "All/PlayButton",
// "All/ColorsAndStats/Colors" (the ColorPicker), "All/ColorsAndStats/Stats/SpeedBar", ".../SteerBar",
// ".../StrengthBar". The 3D set: "Pivot/Stand" (turns), "Pivot/Stand/UpgradeParticle",
// "Pivot/Stand/BuyParticle".
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/scene/ref.h"
#include "game/inventory_manager.h"
#include "ui/derby_view.h"

namespace engine {
class Button;
class ParticleSystem;
class Text;
struct Material;
}  // namespace engine
class Car;
class CarMaterialSwap;
class ColorPicker;
class StatsBar;

class GarageView : public engine::ComponentOf<GarageView, Vosk::UI::DerbyView> {
public:
    static constexpr float c_standTurnRate = 30.0f;  // degrees per second of game time
    static constexpr float c_dropHeight = 20.0f;     // a new model falls from this height onto the stand

    engine::Ref<engine::GameObject> m_garageContent;
    std::shared_ptr<engine::Material> m_hiddenMaterial;

    void Open(const Vosk::UI::ViewParameters& parameters) override;
    void OnRightArrowClicked();
    void OnLeftArrowClicked();
    void OnBuyButtonClicked();
    void OnPlayButtonClicked();

    // What the screen shows (for the game's tests and tools).
    int Index() const { return m_index; }
    const Vosk::Inventory::InventoryManager::ItemList& Cars() const { return m_cars; }
    Car* PreviewModel() const { return m_previewModel.Get(); }
    engine::Transform* Stand() const { return m_modelRoot.Get() ? m_modelRoot->GetTransform() : nullptr; }

protected:
    void Initialize() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    const Vosk::Inventory::InventoryItem* ShownCar() const;
    bool IsOwned(const std::string& id) const;
    void RefreshCar();
    void ReloadModel(const Vosk::Inventory::InventoryItem& car);
    void RefreshColor(const Vosk::Inventory::InventoryItem& car, bool owned);
    void RefreshButtons(const Vosk::Inventory::InventoryItem& car, bool owned);
    void OnColorSelected(const engine::Color& color, int index);
    void OnUpgraded();
    void ShowGarageSet(bool show);

    engine::Ref<engine::Text> m_carName;
    std::string m_carNameString;
    Vosk::Inventory::InventoryManager::ItemList m_cars;
    int m_index = 0;
    engine::Ref<engine::GameObject> m_modelRoot;
    engine::Ref<Car> m_previewModel;
    engine::Ref<ColorPicker> m_colorPicker;
    engine::Ref<StatsBar> m_speedBar;
    engine::Ref<StatsBar> m_steerBar;
    engine::Ref<StatsBar> m_strengthBar;
    engine::Ref<engine::Button> m_playButton;
    engine::Ref<engine::Button> m_buyButton;
    std::string m_currentCarId;
    engine::Ref<engine::ParticleSystem> m_upgradeParticle;
    engine::Ref<engine::ParticleSystem> m_buyParticle;
    engine::Ref<CarMaterialSwap> m_materialSwap;
};
