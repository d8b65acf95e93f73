#include "ui/ui_view.h"

#include <algorithm>

#include "engine/scene/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace Vosk::UI {

void UIView::Awake() {
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition({0.0f, 0.0f});
    engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
    // A view without its own group could not fade or block input; give it one rather than fail.
    if (!group) group = GetGameObject()->AddComponent<engine::CanvasGroup>();
    m_Group.Reset(group);
    Initialize();
    Enable(false);
    GetGameObject()->SetActive(false);
}

void UIView::Open(const ViewParameters& parameters) {
    GetGameObject()->SetActive(true);
    m_bOpened = true;
    m_parameters = parameters;
    StartRoutine(Appear(true));
}

void UIView::Close() {
    // A view that is not active cannot run a sequence; it is already as closed as it can be.
    if (!GetGameObject()->ActiveInHierarchy()) {
        if (m_bOpened) CloseComplete();
        return;
    }
    StartRoutine(Appear(false));
}

void UIView::OpenComplete() {
    OnViewOpened.Invoke();
}

void UIView::CloseComplete() {
    m_bOpened = false;
    OnViewClosed.Invoke();
    // Also stops a fade-in still running on this object.
    GetGameObject()->SetActive(false);
}

void UIView::Enable(bool enable) {
    engine::CanvasGroup* group = m_Group.Get();
    if (!group) return;
    group->Alpha = enable ? 1.0f : 0.0f;
    group->Interactable = enable;
    group->BlocksRaycasts = enable;
}

engine::Routine UIView::Appear(bool appear) {
    Enable(false);
    if (appear && m_timeBeforeAppearance > 0.0f)
        co_await engine::WaitForSecondsRealtime(m_timeBeforeAppearance);
    float t = 0.0f;
    do {
        t = m_fadingTime > 0.0f ? t + engine::Time::UnscaledDeltaTime() / m_fadingTime : 1.0f;
        const float k = std::clamp(t, 0.0f, 1.0f);
        if (engine::CanvasGroup* group = m_Group.Get()) group->Alpha = appear ? k : 1.0f - k;
        co_await engine::NextFrame();
    } while (t < 1.0f);
    if (appear) {
        Enable(true);
        OpenComplete();
        co_return;
    }
    if (m_timeAfterDisappearance > 0.0f) co_await engine::WaitForSecondsRealtime(m_timeAfterDisappearance);
    CloseComplete();
}

}  // namespace Vosk::UI
