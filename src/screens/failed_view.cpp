/*
 * Turns a click on the retry button into GameManager::CompleteLevel(false), holding the
 * subscription as a member.
 */
#include "screens/failed_view.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "game/game_manager.h"

void FailedView::Initialize() {
    engine::Transform* node = GetTransform()->Find(c_retryButtonPath);
    // A missing node or a node without a button leaves the screen open without a retry action.
    if (auto* button = node ? node->GetGameObject()->GetComponent<engine::Button>() : nullptr)
        m_buttonSubscription =
            engine::EventSubscription<>(button->OnClick, [this] { OnRetryGameButtonClicked(); });
}

void FailedView::OnRetryGameButtonClicked() {
    if (GameManager* game = GameManager::Instance()) game->CompleteLevel(false);
}
