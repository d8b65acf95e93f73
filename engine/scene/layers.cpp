/*
 * Maps layer numbers 0 to 31 to names in a fixed array and turns lists of names into bit masks.
 * LayerMask keeps no state of its own: its calls use the table of the current World, so one must
 * exist first.
 */
#include "engine/scene/layers.h"

#include "engine/scene/world.h"

namespace engine {

LayerTable::LayerTable() {
    m_names[0] = "Default";
    m_names[1] = "TransparentFX";
    m_names[2] = "Ignore Raycast";
    m_names[4] = "Water";
    m_names[5] = "UI";
}

int LayerTable::NameToLayer(const std::string& name) const {
    // Unnamed slots hold empty strings, so without this test an empty name would match slot 3, the
    // first one left unnamed by the constructor.
    if (name.empty()) return -1;
    for (int i = 0; i < c_count; ++i) {
        if (m_names[i] == name) return i;
    }
    return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
    static const std::string empty;
    return layer >= 0 && layer < c_count ? m_names[layer] : empty;
}

void LayerTable::SetName(int layer, const std::string& name) {
    if (layer >= 0 && layer < c_count) m_names[layer] = name;
}

int LayerTable::Add(const std::string& name) {
    if (int existing = NameToLayer(name); existing >= 0) return existing;
    // The search starts at 8, so slots 3, 6 and 7 are not handed out even when unnamed.
    for (int i = 8; i < c_count; ++i) {
        if (m_names[i].empty()) {
            m_names[i] = name;
            return i;
        }
    }
    return -1;
}

int LayerMask::NameToLayer(const std::string& name) {
    return World::Current()->GetLayers().NameToLayer(name);
}
std::string LayerMask::LayerToName(int layer) {
    return World::Current()->GetLayers().LayerToName(layer);
}

unsigned LayerMask::GetMask(std::initializer_list<const char*> names) {
    unsigned mask = 0;
    for (const char* name : names) {
        int layer = NameToLayer(name);
        // "UI" is layer 5 and adds 1 << 5 = 32; the unsigned 1 keeps a shift into bit 31 well
        // defined.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

}  // namespace engine
