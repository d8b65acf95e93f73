#pragma once
// A short reward text over the HUD ("TAKE DOWN", "REPAIR" ...): pops with its animation and hides itself
// 2 s (game time) after the last message.
#include <string>

#include "engine/base/color.h"
#include "engine/scene/component.h"

namespace engine {
class Animator;
class Text;
}  // namespace engine

class RewardTextIngame : public engine::ComponentOf<RewardTextIngame> {
public:
    static constexpr float c_showTime = 2.0f;
    static constexpr const char* c_hideInvoke = "Hide";

    void Awake() override;
    // Hidden at once.
    void Reset();
    // Shows `message` in `color`, replacing the text on show and restarting its 2 s.
    void ShowMessage(const std::string& message, const engine::Color& color);

    engine::Text* GetLabel() const { return m_label; }

private:
    void Link();

    engine::Animator* m_animation = nullptr;
    engine::Text* m_label = nullptr;
    bool m_linked = false;
};
