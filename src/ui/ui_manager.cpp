/*
 * Keeps one current view and switches it on state changes or direct calls. A request is stored as
 * pending and the current view closed; its OnViewClosed event then leads back into OpenView, which
 * finds no current view and opens the pending one. The additive calls skip this path and open or
 * close a view directly.
 */
#include "ui/ui_manager.h"

#include "core/state_manager.h"
#include "engine/base/log.h"
#include "engine/storage/resources.h"
#include "engine/ui/canvas.h"

namespace Vosk::UI {

void UIManager::Awake() {
    SingletonMB::Awake();
    if (!m_targetCanvas) m_targetCanvas.Reset(GetWorld()->FindObjectOfType<engine::Canvas>(true));
    if (!m_targetCanvas)
        engine::Log::Warning("Target Canvas not Specified for UIManager and no canvas found in scene");

    std::optional<Core::IdList> loaded = Core::IdList::Load("ViewIds");
    if (!loaded) {
        engine::Log::Error("ViewIds file not found in Resources");
        // Without ids no views are collected and no state changes are listened to.
        return;
    }
    m_ids.Ids = std::move(loaded->Ids);

    if (engine::Canvas* canvas = m_targetCanvas.Get()) {
        for (UIView* view : canvas->GetComponentsInChildren<UIView>(true))
            m_views.emplace_back(view);
    }
    if (Core::StateManager* states = Core::StateManager::Instance()) {
        m_stateSubscription = engine::EventSubscription<const std::string&>(
            states->OnStateChanged, [this](const std::string& stateId) { OnStateChanged(stateId); });
    }
}

void UIManager::OnDestroy() {
    m_closedSubscription.Reset();
    m_stateSubscription.Reset();
}

void UIManager::OnStateChanged(const std::string& stateId) {
    for (const StateToViewLink& link : m_autolinkedViews) {
        if (link.State != stateId) continue;
        if (m_ids.Exists(link.View)) OpenView(link.View, {});
        // The first link for a state decides: later ones are not tried, even when its view id is
        // unknown.
        return;
    }
}

UIView* UIManager::GetView(const std::string& id) const {
    if (!m_ids.Exists(id)) return nullptr;
    for (const auto& view : m_views) {
        if (UIView* live = view.Get(); live && live->Id() == id) return live;
    }
    return nullptr;
}

void UIManager::OpenView(const std::string& viewId, const ViewParameters& parameters) {
    UIView* current = m_currentView.Get();
    // Asking for the view that is already current does nothing, and the new parameters are
    // dropped.
    if (current && current->Id() == viewId) return;
    m_nextViewId = viewId;
    m_nextViewParameters = parameters;
    if (current) {
        // The request waits until the view reports that it has closed. Until then, a request for
        // another view overwrites it, so the last one wins.
        CloseCurrentView();
        return;
    }
    UIView* next = GetView(*m_nextViewId);
    if (!next) {
        engine::Log::Warning("Unknown view : " + *m_nextViewId);
        // The request cannot be served; it must not be replayed by a later close.
        m_nextViewId.reset();
        m_nextViewParameters.reset();
        return;
    }
    m_currentView.Reset(next);
    m_closedSubscription = engine::EventSubscription<>(next->OnViewClosed, [this] { OnCurrentViewClosed(); });
    m_nextViewId.reset();
    // The pending request is emptied before Open runs, so a view that calls OpenView while opening
    // does not have its own request wiped afterwards.
    ViewParameters openWith = std::move(m_nextViewParameters);
    m_nextViewParameters.reset();
    next->Open(openWith);
}

void UIManager::OnCurrentViewClosed() {
    m_closedSubscription.Reset();
    // Must precede OpenView, which would otherwise see a current view and try to close it again.
    m_currentView.Reset(nullptr);
    if (m_nextViewId) {
        // Copies are needed because OpenView takes references and resets these two members while
        // it works.
        const std::string id = *m_nextViewId;
        const ViewParameters parameters = m_nextViewParameters;
        OpenView(id, parameters);
    }
}

void UIManager::CloseCurrentView() {
    if (UIView* current = m_currentView.Get()) current->Close();
}

void UIManager::OpenViewAdditive(const std::string& viewId, const ViewParameters& parameters) {
    UIView* view = GetView(viewId);
    if (!view) {
        engine::Log::Warning("Unknown view : " + viewId);
        return;
    }
    if (view->IsOpened()) return;
    view->Open(parameters);
}

void UIManager::CloseView(const std::string& viewId) {
    UIView* view = GetView(viewId);
    if (!view) {
        engine::Log::Warning("Unknown view : " + viewId);
        return;
    }
    if (view->IsOpened()) view->Close();
}

}  // namespace Vosk::UI
