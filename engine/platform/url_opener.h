#pragma once
// Opens web addresses with the desktop's opener (xdg-open), started directly with the address as its
// only argument: no shell ever sees it.
#include <string>

namespace engine::platform {

// True for an http:// or https:// address without spaces or control characters.
bool IsOpenableUrl(const std::string& url);
// Starts `opener` (found on PATH) with the address; false (and a log message) when refused or when the
// process cannot be started. The child is reaped in the background.
bool OpenUrl(const std::string& url, const std::string& opener = "xdg-open");

}  // namespace engine::platform
