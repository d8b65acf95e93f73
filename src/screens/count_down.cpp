/*
 * Runs the countdown as one coroutine whose handle, m_routine, is 0 when nothing runs. Starting
 * stops the earlier run first, so two runs never write to the label together.
 */
#include "screens/count_down.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "fx/sound_manager.h"

void CountDown::Awake() {
    engine::Transform* text = GetTransform()->Find("Text");
    m_label = text ? text->GetGameObject()->GetComponent<engine::Text>() : nullptr;
}

void CountDown::Reset() {
    GetGameObject()->SetActive(true);
    if (!m_label) return;
    m_label->SetText("");
    m_label->GetTransform()->SetLocalScale(engine::Vector3(0.0f));
}

void CountDown::StartCountDown() {
    if (m_routine) StopRoutine(m_routine);
    m_routine = StartRoutine(CountDownRoutine());
}

void CountDown::StopCountDown() {
    if (m_routine) StopRoutine(m_routine);
    m_routine = 0;
}

engine::Routine CountDown::CountDownRoutine() {
    // Decremented before use: 5 and 4 pass silently, one second each, which with the first wait
    // puts "3" at three seconds.
    int i = 6;
    co_await engine::WaitForSeconds(1.0f);
    while (true) {
        --i;
        if (i < 0) {
            // Cleared before the event is raised, so a handler that starts a new countdown does
            // not try to stop this routine while it is still running.
            m_routine = 0;
            GetGameObject()->SetActive(false);
            OnCountDownComplete.Invoke();
            co_return;
        }
        if (i > 3) {
            co_await engine::WaitForSeconds(1.0f);
            continue;
        }
        if (auto* sound = Vosk::Sound::SoundManager::Instance())
            sound->PlaySound(i != 0 ? "bip1" : "bip2", c_volume, 1.0f);
        if (m_label) {
            m_label->SetText(i != 0 ? std::to_string(i) : "CRASH");
            engine::Transform* trsf = m_label->GetTransform();
            // A scale tween still running would overwrite the starting scale set next.
            engine::Tween::Kill(trsf);
            trsf->SetLocalScale(engine::Vector3(0.6f));
            engine::Tween::Scale(trsf, 1.0f, 0.25f).SetEase(engine::Ease::OutBack);
        }
        if (i == 3) OnMidCountDown.Invoke();
        // The two half-second waits make one step; the shrink takes the first half of the second.
        co_await engine::WaitForSeconds(0.5f);
        if (m_label) engine::Tween::Scale(m_label->GetTransform(), 0.0f, 0.25f).SetEase(engine::Ease::InBack);
        co_await engine::WaitForSeconds(0.5f);
    }
}
