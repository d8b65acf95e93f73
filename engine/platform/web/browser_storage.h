#pragma once
// The page's data folder (save file, analytics outboxes) kept in IndexedDB through emscripten's IDBFS.
// Mount() loads the stored copy before the game starts; Sync() writes the folder back after a save.
// Without IndexedDB (private windows, a damaged database) the folder stays in memory: the game starts
// fresh, says so in the console, and nothing survives a reload.
#include <string>

namespace engine::platform::web {

class BrowserStorage {
public:
    // Mounts IndexedDB at `folder` and loads it; calls `onLoaded(persistent, arg)` once it is done
    // (persistent is false when the folder is memory only).
    static void Mount(const std::string& folder, void (*onLoaded)(bool persistent, void* arg), void* arg);
    // Writes the folder to IndexedDB. Calls made while a write runs are merged into one more write.
    static void Sync();
    // Writes finished (for the page and tests: the save is in IndexedDB once this grows).
    static int CompletedSyncs();
    // True when every Sync() so far has been written to IndexedDB (false while memory only).
    static bool AllWritten();
    static bool IsPersistent();
};

}  // namespace engine::platform::web
