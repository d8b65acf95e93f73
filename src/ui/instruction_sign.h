#pragma once
// A sign (a hint, a banner) that fades in when shown and fades out, then deactivates, when hidden. The
// group-opacity component on its object sets the alpha of the sign and its children.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class CanvasGroup;
}

namespace Vosk::UI {

class InstructionSign : public engine::ComponentOf<InstructionSign> {
public:
    float m_fadeTime = 0.25f;  // seconds

    void Show();
    void Hide();

protected:
    void Awake() override;

private:
    engine::Ref<engine::CanvasGroup> m_group;
};

}  // namespace Vosk::UI
