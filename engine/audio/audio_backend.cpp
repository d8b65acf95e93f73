/*
 * Copies the listener and voices on each sync, replacing the previous ones, and counts those not
 * paused.
 */
#include "engine/audio/audio_backend.h"

namespace engine {

void NullAudioBackend::Sync(const AudioListenerState& listener, const std::vector<AudioVoice>& voices) {
    m_listener = listener;
    m_voices = voices;
    m_activeVoices = 0;
    for (const AudioVoice& voice : voices) {
        if (!voice.Paused) ++m_activeVoices;
    }
}

}  // namespace engine
