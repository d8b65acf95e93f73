#pragma once
// The coin wallet overlay (view id "wallet"): shows the saved coins in a corner, counting smoothly to a
// new amount and pulsing while it counts. Children: "SafeArea/Wallet" (scaled for the pulse) and
// "SafeArea/Wallet/Label" (the amount).
#include <string>

#include "engine/scene/event.h"
#include "engine/scene/ref.h"
#include "ui/ui_view.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class WalletView : public engine::ComponentOf<WalletView, Vosk::UI::UIView> {
public:
    float m_frameSkip = 2.0f;  // frames between pulse steps

    void Open(const Vosk::UI::ViewParameters& parameters) override;
    void Close() override;
    // Bound to the wallet; does nothing.
    void OnWalletClicked() {}

    // The label text of an amount: up to 9999 in full, above in thousands with one decimal ("12.3k").
    static std::string FormatAmount(float amount);
    float ShownAmount() const { return m_tmp; }
    float TargetAmount() const { return m_current; }

protected:
    void Initialize() override;
    void Update() override;

private:
    void Repaint();
    void OnCurrencyChanged(const std::string& currencyId, int value);

    engine::Ref<engine::Text> m_label;
    engine::Transform* WalletNode() const;
    engine::Ref<engine::GameObject> m_walletButton;
    float m_current = 0.0f;
    float m_tmp = 0.0f;
    int m_frames = 0;
    engine::EventSubscription<const std::string&, int> m_currencySubscription;
};
