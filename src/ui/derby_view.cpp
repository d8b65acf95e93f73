/*
 * Opens the view itself, then shows or hides the wallet additively, without making it the
 * manager's current view.
 */
#include "ui/derby_view.h"

#include "ui/ui_manager.h"

namespace Vosk::UI {

void DerbyView::Open(const ViewParameters& parameters) {
    UIView::Open(parameters);
    UIManager* manager = UIManager::Instance();
    if (!manager) return;
    if (m_hasWallet)
        manager->OpenViewAdditive("wallet", {});
    else
        manager->CloseView("wallet");
}

}  // namespace Vosk::UI
