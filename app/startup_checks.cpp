/*
 * Startup checks that report on stderr through a bool or an out flag and leave the decision to
 * stop to the caller. The descriptors are reserved without any message.
 */
#include "app/startup_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "engine/storage/resources.h"
#include "game/content_references.h"
#include "game/inventory_manager.h"

namespace derby::app {

// Goes upward from 0, so the lower descriptors are already taken when `fd` is tried. Only EBADF
// counts as closed.
void ReserveStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open(fd == 1 ? "/dev/full" : "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // open() gives the lowest free descriptor, which is `fd` itself here.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

std::unique_ptr<engine::DataFolderLock> LockDataFolder(const std::filesystem::path& dataDirectory, bool& ok) {
    ok = true;
    if (dataDirectory.empty()) return nullptr;
    std::string why;
    auto lock = engine::DataFolderLock::Acquire(dataDirectory, why);
    if (!lock) {
        std::cerr << "derby: " << why << "\n";
        ok = false;
    }
    return lock;
}

bool ContentIsSound(engine::World& world, const GameScene& scene) {
    // Runs before the error list is read, so that whatever it records there is counted too.
    CheckContentReferences(world, scene.Levels, Vosk::Inventory::InventoryManager::Instance());
    const auto& errors = world.GetResources().ContentErrors();
    if (errors.empty()) return true;
    std::cerr << "derby: the content in " << world.GetResources().ContentDir().string() << " has "
              << errors.size() << (errors.size() == 1 ? " error" : " errors")
              << "; the first: " << errors.front() << "\n";
    return false;
}

bool StandardOutputFailed() {
    // Buffered text can only fail once it is written out. The stream then stays failed, so later
    // calls return true again without a second message.
    std::cout.flush();
    if (std::cout) return false;
    static bool reported = false;
    if (!reported) std::cerr << "derby: cannot write to standard output\n";
    reported = true;
    return true;
}

}  // namespace derby::app
