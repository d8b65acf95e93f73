/*
 * Passes vibration requests to the world's haptics system, with a log line for some of them when
 * m_verbose is set. Start asks whether the device can vibrate; that answer gates patterns and the
 * standard vibration, while continuous and transient haptics go straight to the system.
 */
#include "fx/haptic_manager.h"

#include "core/save_manager.h"
#include "engine/base/log.h"

namespace Vosk::FX {

engine::HapticsSystem& HapticManager::Library() const {
    return GetWorld()->GetSystem<engine::HapticsSystem>();
}

void HapticManager::Start() {
    m_canVibrate = Library().DeviceSupportsVibration();
    LogMessage("no Iphone device. Haptic vibration desactivated.");
    LogMessage(std::string("Haptics status on current device : ") + (m_canVibrate ? "True" : "False"));
    // The saved setting reaches the library's switch 0.15 seconds after Start, not during it.
    Invoke("SyncHaptics", 0.15f, [this] { SyncHaptics(); });
}

void HapticManager::SyncHaptics() {
    if (auto* save = Core::SaveManager::Instance()) SetHapticsActive(save->GetHapticsEnabled());
}

void HapticManager::CallVibration(engine::HapticPattern pattern) {
    if (m_canVibrate) Library().PlayPattern(pattern);
    LogMessage(std::string("Haptic vibration : ") + engine::HapticPatternName(pattern));
}

void HapticManager::Vibrate() {
    if (m_canVibrate) Library().Vibrate();
    LogMessage("Standard vibration");
}

void HapticManager::StartContinuousHaptic(float intensity, float sharpness, float duration) {
    Library().PlayContinuous(intensity, sharpness, duration, engine::HapticPattern::None);
}

void HapticManager::StartCustomContinuousHaptic(float interval) {
    // The name is the key by which StopContinuousHaptic cancels the repetition, so both strings
    // must stay equal.
    InvokeRepeating("HapticLightImpact", 0.0f, interval, [this] { HapticLightImpact(); });
}

void HapticManager::StopContinuousHaptic() {
    // Ends both kinds of lasting haptic: the repeated light impacts and the library's own
    // continuous one.
    CancelInvoke("HapticLightImpact");
    Library().StopContinuous();
}

void HapticManager::TransientHaptic(float intensity, float sharpness) {
    Library().PlayTransient(intensity, sharpness);
}
// Leaves a repetition begun by StartCustomContinuousHaptic running; StopContinuousHaptic ends that
// too.
void HapticManager::CancelVibration() {
    Library().StopContinuous();
}
void HapticManager::SetHapticsActive(bool active) {
    Library().SetHapticsActive(active);
}

void HapticManager::LogMessage(const std::string& message) const {
    if (m_verbose) engine::Log::Info("[Haptic Manager] " + message);
}

}  // namespace Vosk::FX
