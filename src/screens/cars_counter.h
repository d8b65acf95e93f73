#pragma once
// The HUD's alive counter: "alive/total" from the cars manager, refreshed every frame; "OUT" once the
// player's own car is wrecked.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Text;
}
class CarsManager;

class CarsCounter : public engine::ComponentOf<CarsCounter> {
public:
    void Awake() override;
    void Update() override;

    static constexpr const char* c_outText = "OUT";

    // "7/12" for seven alive of twelve.
    static std::string Format(int alive, int total);

private:
    engine::Text* m_label = nullptr;
    engine::Ref<CarsManager> m_manager;
};
