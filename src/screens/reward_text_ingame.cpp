/*
 * Shows a coloured text by activating its own object, and hides it by deactivating that object
 * from a named timer.
 */
#include "screens/reward_text_ingame.h"

#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

void RewardTextIngame::Awake() {
    Link();
}

void RewardTextIngame::Link() {
    if (m_linked) return;
    m_linked = true;
    m_animation = GetComponent<engine::Animator>();
    m_label = GetComponentInChildren<engine::Text>(true);
}

void RewardTextIngame::Reset() {
    CancelInvoke(c_hideInvoke);
    GetGameObject()->SetActive(false);
}

void RewardTextIngame::ShowMessage(const std::string& message, const engine::Color& color) {
    // Linked here too, since a message may come before Awake has run.
    Link();
    if (m_label) m_label->SetColor(color);
    GetGameObject()->SetActive(true);
    if (m_label) m_label->SetText(message);
    // Without this, a message at 1.5 s would vanish at 2 s, by the first one's timer, instead of
    // 3.5 s.
    CancelInvoke(c_hideInvoke);
    if (m_animation) m_animation->Play();
    engine::GameObject* go = GetGameObject();
    Invoke(c_hideInvoke, c_showTime, [go] { go->SetActive(false); });
}
