#include "engine/platform/web/browser_storage.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include "engine/base/log.h"

namespace {
void (*g_onLoaded)(bool, void*) = nullptr;
void* g_onLoadedArg = nullptr;
bool g_persistent = false;
bool g_syncRunning = false;
bool g_syncAgain = false;
int g_syncsDone = 0;
int g_requested = 0;  // Sync() calls so far
int g_covering = 0;   // requests the running write covers (it started after them)
int g_written = 0;    // requests covered by finished writes
}  // namespace

extern "C" void derby_storage_loaded(int ok, int mounted);
extern "C" void derby_storage_written(int ok);

// IDBFS.syncfs(true) reads the database into the folder; a failure leaves the (empty) memory folder.
// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(void, derby_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
    } catch (e) {
    }
    if (typeof indexedDB === 'undefined') {
        _derby_storage_loaded(0, 0);
        return;
    }
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        _derby_storage_loaded(0, 0);
        return;
    }
    FS.syncfs(true, function(err) { _derby_storage_loaded(err ? 0 : 1, 1); });
    // clang-format on
});

// The JavaScript inside EM_JS is not C++: the formatter would break its operators.
// clang-format off
EM_JS(void, derby_storage_write, (), {
    FS.syncfs(false, function(err) { _derby_storage_written(err ? 0 : 1); });
    // clang-format on
});

extern "C" {
EMSCRIPTEN_KEEPALIVE void derby_storage_loaded(int ok, int mounted) {
    g_persistent = ok != 0;
    if (!g_persistent)
        engine::Log::Warning(
            mounted ? "[Storage] The saved game could not be read from IndexedDB: starting a fresh game"
                    : "[Storage] No IndexedDB in this browser: the game is not kept after a reload");
    if (auto callback = g_onLoaded) {
        g_onLoaded = nullptr;
        callback(g_persistent, g_onLoadedArg);
    }
}

EMSCRIPTEN_KEEPALIVE void derby_storage_written(int ok) {
    g_syncRunning = false;
    if (ok) {
        ++g_syncsDone;
        g_written = g_covering;
    } else {
        engine::Log::Error("[Storage] Writing the save to IndexedDB failed");
    }
    if (g_syncAgain) {
        // Saves made while that write ran: one more write covers them all.
        g_syncAgain = false;
        g_syncRunning = true;
        g_covering = g_requested;
        derby_storage_write();
    }
}
}

namespace engine::platform::web {

void BrowserStorage::Mount(const std::string& folder, void (*onLoaded)(bool, void*), void* arg) {
    g_onLoaded = onLoaded;
    g_onLoadedArg = arg;
    derby_storage_mount(folder.c_str());
}

void BrowserStorage::Sync() {
    if (!g_persistent) return;
    ++g_requested;
    if (g_syncRunning) {
        g_syncAgain = true;
        return;
    }
    g_syncRunning = true;
    g_covering = g_requested;
    derby_storage_write();
}

bool BrowserStorage::AllWritten() {
    return g_persistent && !g_syncRunning && g_written == g_requested;
}

int BrowserStorage::CompletedSyncs() {
    return g_syncsDone;
}

bool BrowserStorage::IsPersistent() {
    return g_persistent;
}

}  // namespace engine::platform::web
