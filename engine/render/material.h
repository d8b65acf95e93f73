#pragma once
// Surface look shared by renderers (by pointer): colour, optional texture with offset/scale, and the
// pass it is drawn in.
#include <memory>
#include <string>

#include "engine/base/color.h"
#include "engine/base/math.h"
#include "engine/render/texture.h"

namespace engine {

enum class MaterialKind {
    Lit,          // opaque, lit by the directional light, shadowed, fogged
    Unlit,        // opaque, colour as is (fogged)
    Transparent,  // alpha-blended after the opaque pass, lit, no depth write
    Particle,     // alpha-blended, unlit, no depth write
    Silhouette    // opaque flat colour, no light, no texture, no fog
};

struct Material {
    std::string Name;
    MaterialKind Kind = MaterialKind::Lit;
    Color MainColor = Color::White();
    std::shared_ptr<const Texture> MainTexture;  // null: untextured
    Vector2 TextureOffset{0.0f};
    Vector2 TextureScale{1.0f};
    bool DoubleSided = false;
    bool Fogged = true;  // false: distance fog leaves it alone (a sky dome far away)

    static std::shared_ptr<Material> Create(std::string name, MaterialKind kind = MaterialKind::Lit,
                                            const Color& color = Color::White()) {
        auto m = std::make_shared<Material>();
        m->Name = std::move(name);
        m->Kind = kind;
        m->MainColor = color;
        return m;
    }
};

}  // namespace engine
