/*
 * Fades a group's alpha between 0 and 1, with Show and Hide each killing the tween already running
 * on the group so that the newer call wins. Awake finds or adds that group and starts it
 * transparent.
 */
#include "ui/instruction_sign.h"

#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"

namespace Vosk::UI {

void InstructionSign::Awake() {
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    if (!group) group = GetGameObject()->AddComponent<engine::CanvasGroup>();
    m_group.Reset(group);
    group->Alpha = 0.0f;
}

void InstructionSign::Show() {
    GetGameObject()->SetActive(true);
    engine::CanvasGroup* group = m_group.Get();
    if (!group) return;
    engine::Tween::Kill(group);
    engine::Tween::Fade(group, 1.0f, m_fadeTime).SetEase(engine::Ease::OutCubic);
}

void InstructionSign::Hide() {
    engine::CanvasGroup* group = m_group.Get();
    if (!group) return;
    engine::Tween::Kill(group);
    // The completion runs after the fade, when the object may be gone, so it captures a reference
    // it can check.
    engine::Ref<engine::GameObject> self(GetGameObject());
    engine::Tween::Fade(group, 0.0f, m_fadeTime).SetEase(engine::Ease::InCubic).OnComplete([self] {
        if (engine::GameObject* go = self.Get()) go->SetActive(false);
    });
}

}  // namespace Vosk::UI
