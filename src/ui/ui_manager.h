#pragma once
// The view manager: follows the application state machine, opening the view linked to each state once
// the current view has faded out, and opens/closes overlay views additively by id.
#include <optional>
#include <string>
#include <vector>

#include "core/id_vocabularies.h"
#include "core/singleton_mb.h"
#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "ui/ui_view.h"

namespace engine {
class Canvas;
}

namespace Vosk::UI {

// Which view entering a state opens.
struct StateToViewLink {
    std::string State;
    std::string View;
};

class UIManager : public engine::ComponentOf<UIManager, Core::SingletonMB<UIManager>> {
public:
    engine::Ref<engine::Canvas> m_targetCanvas;      // empty: the first canvas of the scene
    std::vector<StateToViewLink> m_autolinkedViews;  // first match wins

    // Makes `viewId` the current view: the current one fades out first and only the last request made
    // while it fades is opened. A request for the current view (even while it fades out) is ignored.
    void OpenView(const std::string& viewId, const ViewParameters& parameters);
    // Opens an overlay without touching the current view; a view already open keeps its parameters.
    void OpenViewAdditive(const std::string& view, const ViewParameters& parameters);
    // Closes an overlay; nothing (and no log) when it is not open.
    void CloseView(const std::string& view);
    void CloseCurrentView();
    // The view with that id, or null when the id is not in the list or no view has it.
    UIView* GetView(const std::string& id) const;

    UIView* CurrentView() const { return m_currentView.Get(); }
    const std::optional<std::string>& NextViewId() const { return m_nextViewId; }
    const std::vector<engine::Ref<UIView>>& Views() const { return m_views; }
    const Core::ViewIds& Ids() const { return m_ids; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged(const std::string& stateId);
    void OnCurrentViewClosed();

    std::vector<engine::Ref<UIView>> m_views;
    engine::Ref<UIView> m_currentView;
    std::optional<std::string> m_nextViewId;
    ViewParameters m_nextViewParameters;
    Core::ViewIds m_ids;

    engine::EventSubscription<const std::string&> m_stateSubscription;
    engine::EventSubscription<> m_closedSubscription;
};

}  // namespace Vosk::UI
