#pragma once
// Base of the game's own full screens (menu, garage, match, results): each either shows the coin
// wallet overlay while it is open or hides it.
#include "ui/ui_view.h"

namespace Vosk::UI {

class DerbyView : public engine::ComponentOf<DerbyView, UIView> {
public:
    bool m_hasWallet = false;

    // Opens as a view, then opens the "wallet" overlay (m_hasWallet) or closes it.
    void Open(const ViewParameters& parameters) override;
};

}  // namespace Vosk::UI
