#pragma once
// The minimal second results screen, linked to the state "failed" (which no match enters): its retry
// button returns to the menu.
#include "engine/scene/event.h"
#include "ui/derby_view.h"

class FailedView : public engine::ComponentOf<FailedView, Vosk::UI::DerbyView> {
public:
    // Child path of the retry button.
    static constexpr const char* c_retryButtonPath = "RetryButton";

    void OnRetryGameButtonClicked();

protected:
    void Initialize() override;

private:
    engine::EventSubscription<> m_buttonSubscription;
};
