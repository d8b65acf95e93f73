#pragma once
// The game's single door to the vibration motor: named patterns, continuous and transient haptics and
// the global switch that follows the saved setting.
#include <string>

#include "core/singleton_mb.h"
#include "engine/haptics/haptics.h"

namespace Vosk::FX {

class HapticManager : public engine::ComponentOf<HapticManager, Core::SingletonMB<HapticManager>> {
public:
    bool m_verbose = false;
    bool m_canVibrate = true;

    void HapticSelection() { CallVibration(engine::HapticPattern::Selection); }
    void HapticSuccess() { CallVibration(engine::HapticPattern::Success); }
    void HapticWarning() { CallVibration(engine::HapticPattern::Warning); }
    void HapticFailure() { CallVibration(engine::HapticPattern::Failure); }
    void HapticLightImpact() { CallVibration(engine::HapticPattern::LightImpact); }
    void HapticMediumImpact() { CallVibration(engine::HapticPattern::MediumImpact); }
    void HapticHeavyImpact() { CallVibration(engine::HapticPattern::HeavyImpact); }
    void Vibrate();
    void StartContinuousHaptic(float intensity, float sharpness, float duration);
    void StartCustomContinuousHaptic(float interval);
    void StopContinuousHaptic();
    void TransientHaptic(float intensity, float sharpness);
    void CancelVibration();
    void SetHapticsActive(bool active);
    // Applies the saved haptics setting to the library's switch.
    void SyncHaptics();

protected:
    void Start() override;

private:
    engine::HapticsSystem& Library() const;
    void CallVibration(engine::HapticPattern pattern);
    void LogMessage(const std::string& message) const;
};

}  // namespace Vosk::FX
