#include "engine/storage/prefs.h"

namespace engine {

// Placeholder persistence until the on-disk format lands: keeps the store in memory.
void Prefs::Load() {}
bool Prefs::Save() {
    m_dirty = false;
    return true;
}

}  // namespace engine
