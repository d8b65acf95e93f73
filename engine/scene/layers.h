#pragma once
// Up to 32 named layers. Layer 0 is "Default". Masks are bit sets of layers.
#include <array>
#include <initializer_list>
#include <string>

namespace engine {

class LayerTable {
public:
    static constexpr int c_count = 32;
    LayerTable();
    // -1 for an unknown name.
    int NameToLayer(const std::string& name) const;
    const std::string& LayerToName(int layer) const;
    void SetName(int layer, const std::string& name);
    // The first unnamed layer gets the name; returns its index (or the existing one, or -1 when full).
    int Add(const std::string& name);

private:
    std::array<std::string, c_count> m_names;
};

// Facade over the current World's layers.
class LayerMask {
public:
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names are skipped.
    static unsigned GetMask(std::initializer_list<const char*> names);
    static constexpr unsigned All = 0xFFFFFFFFu;
};

}  // namespace engine
