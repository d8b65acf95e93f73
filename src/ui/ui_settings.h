#pragma once
// Settings of the UI framework read from content/data/ui.json:
//   { "SupportURL": "https://...", "HasSoundButton": true, "HasHapticsButton": true,
//     "PauseTimeScale": true, "MessageDisplayTime": 3 }
// A missing file or field keeps the default; a field of the wrong type is logged and keeps the default.
// The support address must be an http(s) address without spaces or control characters; anything else is
// logged and dropped (the settings screen then hides its support button).
#include <string>

namespace Vosk::UI {

struct UiSettings {
    std::string SupportURL;
    bool HasSoundButton = true;
    bool HasHapticsButton = true;
    bool PauseTimeScale = true;
    float MessageDisplayTime = 3.0f;  // seconds
};

// Reads "ui.json" from the current world's content (defaults when there is no world or file).
UiSettings LoadUiSettings();
// Whether `url` may be handed to the system's browser.
bool IsSafeWebAddress(const std::string& url);

}  // namespace Vosk::UI
