/*
 * Shows a coin amount that chases the saved one. Open copies the saved coins into both the target
 * and the shown value, so nothing counts up on opening, then subscribes to currency changes; a
 * change moves only the target. Update closes the gap frame by frame and repaints through
 * FormatAmount. Close drops the subscription, so an amount booked while the view is closed is
 * picked up by the next Open.
 */
#include "screens/wallet_view.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/inventory_manager.h"

namespace {
constexpr const char* c_coin = "coin";

// Nearest integer, halves to even (the default rounding mode).
double RoundHalfEven(double value) {
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

int SavedCoins() {
    auto* inventory = Vosk::Inventory::InventoryManager::Instance();
    return inventory ? inventory->GetCurrency(c_coin) : 0;
}
}  // namespace

std::string WalletView::FormatAmount(float amount) {
    const double n = RoundHalfEven(amount);
    if (n <= 9999.0) return std::to_string(static_cast<long long>(n));
    // Rounds to whole hundreds before dividing: 12345 becomes 123 hundreds and shows as "12.3k",
    // while 10049 becomes 100 hundreds, prints as "10.0" and loses its ending below to show as
    // "10k".
    const double thousands = RoundHalfEven(n / 100.0) / 10.0;
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", thousands);
    std::string shown = text;
    if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0) shown.resize(shown.size() - 2);
    return shown + "k";
}

void WalletView::Initialize() {
    if (engine::Transform* label = GetTransform()->Find("SafeArea/Wallet/Label"))
        m_label.Reset(label->GetGameObject()->GetComponent<engine::Text>());
    if (engine::Transform* wallet = GetTransform()->Find("SafeArea/Wallet")) {
        m_walletButton.Reset(wallet->GetGameObject());
        if (auto* button = wallet->GetGameObject()->GetComponent<engine::Button>())
            button->OnClick.Add([this] { OnWalletClicked(); });
    }
}

engine::Transform* WalletView::WalletNode() const {
    engine::GameObject* go = m_walletButton.Get();
    return go ? go->GetTransform() : nullptr;
}

void WalletView::Open(const Vosk::UI::ViewParameters& parameters) {
    Vosk::UI::UIView::Open(parameters);
    m_current = m_tmp = static_cast<float>(SavedCoins());
    Repaint();
    if (auto* inventory = Vosk::Inventory::InventoryManager::Instance()) {
        m_currencySubscription = engine::EventSubscription<const std::string&, int>(
            inventory->OnCurrencyChanged,
            [this](const std::string& id, int value) { OnCurrencyChanged(id, value); });
    }
}

void WalletView::Close() {
    Vosk::UI::UIView::Close();
    m_currencySubscription.Reset();
}

void WalletView::OnCurrencyChanged(const std::string& currencyId, int value) {
    if (currencyId == c_coin) m_current = static_cast<float>(value);
}

void WalletView::Update() {
    engine::Transform* wallet = WalletNode();
    // Each frame covers a quarter of the gap, so 100 coins to go become 75, then 56.25. Under half
    // a coin the count stops without snapping m_tmp, since the rounded label already reads as the
    // target.
    if (std::fabs(m_tmp - m_current) >= 0.5f) {
        m_tmp += (m_current - m_tmp) * 0.25f;
        Repaint();
        // The counter is tested before it is raised: with a skip of 2, two frames return here and
        // the third switches the scale between 1 and 1.1.
        if (static_cast<float>(m_frames++) < m_frameSkip) return;
        m_frames = 0;
        if (wallet) wallet->SetLocalScale(engine::Vector3(wallet->GetLocalScale().x > 1.0f ? 1.0f : 1.1f));
        return;
    }
    if (wallet) wallet->SetLocalScale(engine::Vector3(1.0f));
}

void WalletView::Repaint() {
    if (engine::Text* label = m_label.Get()) label->SetText(FormatAmount(m_tmp));
}
