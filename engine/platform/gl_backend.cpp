#include "engine/platform/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/gl_shaders.h"
#include "engine/render/frustum.h"

namespace engine::platform {
namespace {

constexpr long long c_evictAfterFrames = 300;
// World units a receiver may sit behind the depth stored for it and still count as lit: above the
// map's depth steps (a few millimetres), far below a car's height.
constexpr float c_shadowBiasWorld = 0.04f;
// Shadow-map texels a lookup moves out along the surface normal, against acne on faces the light
// grazes.
constexpr float c_shadowNormalOffsetTexels = 1.0f;

struct Program {
    GLuint Id = 0;
    std::unordered_map<std::string, GLint> Locations;
    GLint Loc(const char* name) {
        auto it = Locations.find(name);
        if (it != Locations.end()) return it->second;
        const GLint l = glGetUniformLocation(Id, name);
        Locations.emplace(name, l);
        return l;
    }
};

GLuint CompileShader(GLenum type, const char* body, bool es, std::string* error) {
    const std::string source = std::string(es ? "#version 300 es\n" : "#version 330 core\n") + body;
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool Link(Program& p, const char* vs, const char* fs, bool es, std::string* error) {
    const GLuint v = CompileShader(GL_VERTEX_SHADER, vs, es, error);
    if (!v) return false;
    const GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, es, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    p.Id = glCreateProgram();
    glAttachShader(p.Id, v);
    glAttachShader(p.Id, f);
    glLinkProgram(p.Id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.Id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.Id, sizeof log, nullptr, log);
        if (error) *error = std::string("program link failed: ") + log;
        return false;
    }
    return true;
}

struct GpuMesh {
    uint64_t Id = 0, Version = 0;
    GLuint Vao = 0, Vbo = 0, Ebo = 0;
    std::vector<std::pair<uint32_t, uint32_t>> SubMeshes;  // (first index, count)
    long long LastUsed = 0;
};

struct GpuTexture {
    GLuint Id = 0;
    uint64_t Version = 0;
    long long LastUsed = 0;
};

struct DynamicVertex {
    float Position[3];
    float Uv[2];
    float Color[4];
};

struct ScreenVertexGpu {
    float Position[2];
    float Uv[2];
    float Color[4];
};

void SetMat4(Program& p, const char* name, const Matrix4& m) {
    glUniformMatrix4fv(p.Loc(name), 1, GL_FALSE, glm::value_ptr(m));
}
void SetVec3(Program& p, const char* name, const Vector3& v) {
    glUniform3f(p.Loc(name), v.x, v.y, v.z);
}
void SetColor3(Program& p, const char* name, const Color& c) {
    glUniform3f(p.Loc(name), c.r, c.g, c.b);
}
void SetColor4(Program& p, const char* name, const Color& c) {
    glUniform4f(p.Loc(name), c.r, c.g, c.b, c.a);
}

// Whether the capsule from a to b of the given radius reaches inside the convex region bounded by the
// planes (conservative: it may say yes for a capsule just outside a corner).
template <size_t N>
bool CapsuleMayBeVisible(const std::array<Vector4, N>& planes, const Vector3& a, const Vector3& b,
                         float radius) {
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        if (n == Vector3(0.0f)) continue;
        if (glm::dot(n, a) + p.w < -radius && glm::dot(n, b) + p.w < -radius) return false;
    }
    return true;
}

// The part of the segment from a to b inside every plane (normals inward) as the parameter range
// [t0, t1] of a + (b - a) t; false when none of it is inside.
template <size_t N>
bool ClipSegment(const std::array<Vector4, N>& planes, const Vector3& a, const Vector3& b, float& t0,
                 float& t1) {
    t0 = 0.0f;
    t1 = 1.0f;
    for (const Vector4& p : planes) {
        const Vector3 n(p);
        const float da = glm::dot(n, a) + p.w, db = glm::dot(n, b) + p.w;
        if (da < 0.0f && db < 0.0f) return false;
        if (da >= 0.0f && db >= 0.0f) continue;
        const float t = da / (da - db);
        if (da < 0.0f)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// The twelve edges of a box whose corners are numbered by bits (1: x, 2: y, 4: z of the far side), and
// of a frustum numbered the same way (near quad 0-3, far quad 4-7).
constexpr std::array<std::pair<int, int>, 12> c_boxEdges = {
    {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}}};

// Rounds a box side up to a coarse step (a sixteenth of it, at most, taken as a power of two) that leaves
// room for one texel of snapping: the box keeps its size while the camera moves a little, so its texels
// keep their size and the shadow edges stay still.
float QuantizeExtent(float extent, int texels) {
    extent = std::max(extent, 1.0f);
    const float step = std::exp2(std::ceil(std::log2(extent / 16.0f)));
    float q = std::ceil(extent / step) * step;
    if (q - extent < q / static_cast<float>(texels)) q += step;
    return q;
}

}  // namespace

// Bits naming a variant of the mesh program (the defines of gl_shaders.h).
enum MeshVariantBits : unsigned {
    c_variantLit = 1,
    c_variantSilhouette = 2,
    c_variantTextured = 4,
    c_variantShadows = 8,
    c_variantFog = 16,
    c_variantCount = 32
};

// One compiled variant and the locations of the uniforms set on every draw.
struct MeshVariant {
    Program Prog;
    long long FrameSet = -1;  // the frame whose shared uniforms (camera, light, fog) it holds
    GLint Model = -1, NormalMatrix = -1, UvTransform = -1, Tint = -1;
};

std::string VariantDefines(unsigned key) {
    std::string defines;
    if (key & c_variantLit) defines += "#define LIT 1\n";
    if (key & c_variantSilhouette) defines += "#define SILHOUETTE 1\n";
    if (key & c_variantTextured) defines += "#define TEXTURED 1\n";
    if (key & c_variantShadows) defines += "#define SHADOWS 1\n";
    if (key & c_variantFog) defines += "#define FOG 1\n";
    return defines;
}

// The variants a draw can ask for: silhouettes alone; shadows only with light.
bool VariantUsed(unsigned key) {
    if (key & c_variantSilhouette) return key == c_variantSilhouette;
    return (key & c_variantShadows) == 0 || (key & c_variantLit) != 0;
}

bool HasImage(const Texture* texture) {
    return texture && texture->Width > 0 && texture->Height > 0 &&
           texture->Rgba.size() >=
               static_cast<size_t>(texture->Width) * static_cast<size_t>(texture->Height) * 4;
}

struct GlRenderBackend::Impl {
    bool Es = false;
    std::array<MeshVariant, c_variantCount> MeshVariants;
    GLint DepthMvpLoc = -1;
    std::vector<uint32_t> DrawOrder;     // indices into the list being drawn
    std::vector<unsigned> DrawVariants;  // variant key of each draw of that list
    struct Range {
        const Material* MaterialData;
        uint32_t First, Count;
        bool Billboards;
    };
    std::vector<Range> Ranges;
    Program DepthProgram, SkyProgram, DynamicProgram, ScreenProgram;
    std::unordered_map<const Mesh*, GpuMesh> Meshes;
    std::unordered_map<const Texture*, GpuTexture> Textures;
    GLuint WhiteTexture = 0;
    GLuint DiscTexture = 0;  // soft round spot for untextured particles
    GLuint EmptyVao = 0;
    GLuint DynamicVao = 0, DynamicVbo = 0, DynamicEbo = 0;
    GLuint ScreenVao = 0, ScreenVbo = 0, ScreenEbo = 0;
    GLuint ShadowFbo = 0, ShadowTexture = 0;
    int ShadowSize = 2048, ShadowAllocated = 0;
    float ShadowBias = 0.0f;          // subtracted from a point's depth in the map before comparing
    float ShadowNormalOffset = 0.0f;  // world units a lookup moves out along the surface's normal
    struct ShadowCaster {
        const MeshDraw* Draw;
        GpuMesh* Gpu;
        uint32_t First, Count;
    };
    std::vector<ShadowCaster> ShadowCasters;
    long long Frame = 0;
    std::vector<float> Upload;
    std::vector<DynamicVertex> DynamicVertices;
    std::vector<uint32_t> DynamicIndices;
    std::vector<ScreenVertexGpu> ScreenVertices;
    RenderStats* Stats = nullptr;

    ~Impl() {
        for (auto& [k, m] : Meshes) {
            glDeleteVertexArrays(1, &m.Vao);
            glDeleteBuffers(1, &m.Vbo);
            glDeleteBuffers(1, &m.Ebo);
        }
        for (auto& [k, t] : Textures)
            glDeleteTextures(1, &t.Id);
        glDeleteTextures(1, &WhiteTexture);
        glDeleteTextures(1, &DiscTexture);
        glDeleteVertexArrays(1, &EmptyVao);
        glDeleteVertexArrays(1, &DynamicVao);
        glDeleteBuffers(1, &DynamicVbo);
        glDeleteBuffers(1, &DynamicEbo);
        glDeleteVertexArrays(1, &ScreenVao);
        glDeleteBuffers(1, &ScreenVbo);
        glDeleteBuffers(1, &ScreenEbo);
        if (ShadowFbo) glDeleteFramebuffers(1, &ShadowFbo);
        if (ShadowTexture) glDeleteTextures(1, &ShadowTexture);
        for (Program* p : {&DepthProgram, &SkyProgram, &DynamicProgram, &ScreenProgram})
            if (p->Id) glDeleteProgram(p->Id);
        for (MeshVariant& v : MeshVariants)
            if (v.Prog.Id) glDeleteProgram(v.Prog.Id);
    }

    bool Init(std::string* error) {
        Es = !epoxy_is_desktop_gl();
        // Every variant up front: a shader fault shows at creation, and no frame stalls on a compile.
        for (unsigned key = 0; key < c_variantCount; ++key) {
            if (!VariantUsed(key)) continue;
            MeshVariant& v = MeshVariants[key];
            const std::string defines = VariantDefines(key);
            const std::string vs = defines + shaders::c_meshVertex, fs = defines + shaders::c_meshFragment;
            if (!Link(v.Prog, vs.c_str(), fs.c_str(), Es, error)) return false;
            v.Model = v.Prog.Loc("u_model");
            v.NormalMatrix = v.Prog.Loc("u_normalMatrix");
            v.UvTransform = v.Prog.Loc("u_uvTransform");
            v.Tint = v.Prog.Loc("u_tint");
        }
        if (!Link(DepthProgram, shaders::c_depthVertex, shaders::c_depthFragment, Es, error)) return false;
        if (!Link(SkyProgram, shaders::c_skyVertex, shaders::c_skyFragment, Es, error)) return false;
        if (!Link(DynamicProgram, shaders::c_dynamicVertex, shaders::c_dynamicFragment, Es, error))
            return false;
        if (!Link(ScreenProgram, shaders::c_screenVertex, shaders::c_screenFragment, Es, error)) return false;
        DepthMvpLoc = DepthProgram.Loc("u_lightMvp");

        glGenTextures(1, &WhiteTexture);
        glBindTexture(GL_TEXTURE_2D, WhiteTexture);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenVertexArrays(1, &EmptyVao);

        // Opaque inside half the radius, fading to clear at the rim.
        constexpr int disc = 32;
        std::vector<uint8_t> spot(disc * disc * 4, 255);
        for (int y = 0; y < disc; ++y) {
            for (int x = 0; x < disc; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / disc * 2.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / disc * 2.0f - 1.0f;
                const float a = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) * 2.0f, 0.0f, 1.0f);
                spot[static_cast<size_t>(y * disc + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
            }
        }
        glGenTextures(1, &DiscTexture);
        glBindTexture(GL_TEXTURE_2D, DiscTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, disc, disc, 0, GL_RGBA, GL_UNSIGNED_BYTE, spot.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glGenVertexArrays(1, &DynamicVao);
        glGenBuffers(1, &DynamicVbo);
        glGenBuffers(1, &DynamicEbo);
        glBindVertexArray(DynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, DynamicVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, DynamicEbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                              reinterpret_cast<void*>(offsetof(DynamicVertex, Uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                              reinterpret_cast<void*>(offsetof(DynamicVertex, Color)));

        glGenVertexArrays(1, &ScreenVao);
        glGenBuffers(1, &ScreenVbo);
        glGenBuffers(1, &ScreenEbo);
        glBindVertexArray(ScreenVao);
        glBindBuffer(GL_ARRAY_BUFFER, ScreenVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ScreenEbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertexGpu), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertexGpu),
                              reinterpret_cast<void*>(offsetof(ScreenVertexGpu, Uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertexGpu),
                              reinterpret_cast<void*>(offsetof(ScreenVertexGpu, Color)));
        glBindVertexArray(0);
        return true;
    }

    GpuMesh& MeshFor(const Mesh& mesh) {
        GpuMesh& g = Meshes[&mesh];
        g.LastUsed = Frame;
        if (g.Vao && g.Id == mesh.Id() && g.Version == mesh.Version()) return g;
        if (!g.Vao) {
            glGenVertexArrays(1, &g.Vao);
            glGenBuffers(1, &g.Vbo);
            glGenBuffers(1, &g.Ebo);
            glBindVertexArray(g.Vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ebo);
            const GLsizei stride = 12 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(8 * sizeof(float)));
        }
        g.Id = mesh.Id();
        g.Version = mesh.Version();
        const size_t n = mesh.Vertices.size();
        Upload.resize(n * 12);
        for (size_t i = 0; i < n; ++i) {
            float* v = &Upload[i * 12];
            const Vector3& p = mesh.Vertices[i];
            const Vector3 nn = i < mesh.Normals.size() ? mesh.Normals[i] : Vector3(0.0f);
            const Vector2 uv = i < mesh.Uv.size() ? mesh.Uv[i] : Vector2(0.0f);
            const Color c = i < mesh.Colors.size() ? mesh.Colors[i] : Color::White();
            const float values[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            std::copy(values, values + 12, v);
        }
        std::vector<uint32_t> indices;
        g.SubMeshes.clear();
        for (int s = 0; s < mesh.SubMeshCount(); ++s) {
            const auto& tris = mesh.GetTriangles(s);
            g.SubMeshes.emplace_back(static_cast<uint32_t>(indices.size()),
                                     static_cast<uint32_t>(tris.size()));
            indices.insert(indices.end(), tris.begin(), tris.end());
        }
        glBindVertexArray(g.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Upload.size() * sizeof(float)), Upload.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        return g;
    }

    GLuint TextureFor(const Texture* texture) {
        if (!HasImage(texture)) return WhiteTexture;
        GpuTexture& t = Textures[texture];
        t.LastUsed = Frame;
        if (t.Id && t.Version == texture->Version) return t.Id;
        if (!t.Id) glGenTextures(1, &t.Id);
        t.Version = texture->Version;
        glBindTexture(GL_TEXTURE_2D, t.Id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Row 0 of the image is the top row and v = 0 samples it: uploaded as is, first row at t = 0.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width, texture->Height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->Rgba.data());
        const GLint filter = texture->Filtered ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return t.Id;
    }

    void Evict() {
        for (auto it = Meshes.begin(); it != Meshes.end();) {
            if (Frame - it->second.LastUsed > c_evictAfterFrames) {
                glDeleteVertexArrays(1, &it->second.Vao);
                glDeleteBuffers(1, &it->second.Vbo);
                glDeleteBuffers(1, &it->second.Ebo);
                it = Meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = Textures.begin(); it != Textures.end();) {
            if (Frame - it->second.LastUsed > c_evictAfterFrames) {
                glDeleteTextures(1, &it->second.Id);
                it = Textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void EnsureShadowMap() {
        if (ShadowFbo && ShadowAllocated == ShadowSize) return;
        if (!ShadowFbo) {
            glGenFramebuffers(1, &ShadowFbo);
            glGenTextures(1, &ShadowTexture);
        }
        glBindTexture(GL_TEXTURE_2D, ShadowTexture);
        // 16 bits are plenty: over the few hundred units the light's box is deep a step is a few
        // millimetres, below the comparison's bias, and the map costs half the memory to clear, write and
        // read every frame.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, ShadowSize, ShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_SHORT, nullptr);
        // Sampled with depth comparison: a texel counts 1 where it is at or behind the point (lit), 0
        // where something nearer the light blocks it; linear filtering blends the four nearest.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowTexture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        ShadowAllocated = ShadowSize;
    }

    void DrawElements(GLsizei count, size_t firstIndex) {
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(firstIndex * sizeof(uint32_t)));
        Stats->DrawCalls += 1;
        Stats->Triangles += static_cast<size_t>(count) / 3;
    }

    // The light's box fitted to what the camera sees: the camera's frustum up to the shadow distance,
    // cut to the region its visible receivers span (the arena's floor and walls, which also bounds it in
    // height), seen along the light. Depth runs from the nearest caster that matters to the farthest
    // receiver. Returns the light's view-projection.
    Matrix4 ShadowPass(const RenderList& list) {
        const CameraData& cam = list.Camera;
        const Vector3 dir = list.Light.Direction;
        const Vector3 up = std::abs(dir.y) > 0.99f ? Math::Forward : Math::Up;
        // A pure rotation: the world keeps fixed light-space coordinates however the camera moves, which
        // is what lets the box snap to whole texels.
        const Matrix4 view = glm::lookAtLH(Vector3(0.0f), dir, up);

        // Visible receivers: height from their boxes, sideways from their spheres.
        constexpr float big = std::numeric_limits<float>::max();
        Vector3 lo(big), hi(-big);
        for (const auto* draws : {&list.Opaque, &list.Transparent}) {
            for (const MeshDraw& d : *draws) {
                if (!d.Visible || !d.ReceiveShadows) continue;
                const Vector3& c = d.BoundsCenter;
                const float r = d.BoundsRadius;
                lo = glm::min(lo, Vector3(c.x - r, d.BoundsBottom, c.z - r));
                hi = glm::max(hi, Vector3(c.x + r, 2.0f * c.y - d.BoundsBottom, c.z + r));
            }
        }
        if (lo.x > hi.x) lo = hi = cam.Position;  // nothing in view takes a shadow: any small box does

        // The frustum cut at the shadow distance: corners numbered like a box's (bit 4: far side).
        const float distance = std::clamp(list.Settings.ShadowDistance, 1.0f, std::max(1.0f, cam.FarClip));
        const Matrix4 invViewProj = glm::inverse(cam.ViewProjection);
        std::array<Vector3, 8> frustum;
        for (int k = 0; k < 4; ++k) {
            const float x = (k & 1) ? 1.0f : -1.0f, y = (k & 2) ? 1.0f : -1.0f;
            const Vector4 n = invViewProj * Vector4(x, y, -1.0f, 1.0f);
            const Vector4 f = invViewProj * Vector4(x, y, 1.0f, 1.0f);
            const Vector3 nearCorner = Vector3(n) / n.w, farCorner = Vector3(f) / f.w;
            const float dn = glm::dot(nearCorner - cam.Position, cam.Forward);
            const float df = glm::dot(farCorner - cam.Position, cam.Forward);
            const float t = df > dn ? std::clamp((distance - dn) / (df - dn), 0.0f, 1.0f) : 1.0f;
            frustum[static_cast<size_t>(k)] = nearCorner;
            frustum[static_cast<size_t>(k + 4)] = nearCorner + (farCorner - nearCorner) * t;
        }
        std::array<Vector4, 6> viewPlanes = FrustumPlanes(cam.ViewProjection);
        viewPlanes[5] = Vector4(-cam.Forward, glm::dot(cam.Forward, cam.Position) + distance);
        const std::array<Vector4, 6> boxPlanes = {Vector4(1, 0, 0, -lo.x), Vector4(-1, 0, 0, hi.x),
                                                  Vector4(0, 1, 0, -lo.y), Vector4(0, -1, 0, hi.y),
                                                  Vector4(0, 0, 1, -lo.z), Vector4(0, 0, -1, hi.z)};
        std::array<Vector3, 8> box;
        for (int k = 0; k < 8; ++k)
            box[static_cast<size_t>(k)] =
                Vector3((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);

        // Where frustum and receivers overlap, in light space: the corners of their intersection lie on
        // the edges of one clipped by the other.
        Vector3 lightLo(big), lightHi(-big);
        auto take = [&](const Vector3& p) {
            const Vector3 l(view * Vector4(p, 1.0f));
            lightLo = glm::min(lightLo, l);
            lightHi = glm::max(lightHi, l);
        };
        float t0 = 0.0f, t1 = 0.0f;
        for (const auto& [a, b] : c_boxEdges) {
            const Vector3 &fa = frustum[static_cast<size_t>(a)], &fb = frustum[static_cast<size_t>(b)];
            if (ClipSegment(boxPlanes, fa, fb, t0, t1)) {
                take(fa + (fb - fa) * t0);
                take(fa + (fb - fa) * t1);
            }
            const Vector3 &ba = box[static_cast<size_t>(a)], &bb = box[static_cast<size_t>(b)];
            if (ClipSegment(viewPlanes, ba, bb, t0, t1)) {
                take(ba + (bb - ba) * t0);
                take(ba + (bb - ba) * t1);
            }
        }
        if (lightLo.x > lightHi.x) {
            for (const Vector3& p : frustum)
                take(p);
        }

        // Whole texels: the box's sides are quantised and its corner snapped to the texel grid.
        const int size = ShadowSize;
        const float extentX = QuantizeExtent(lightHi.x - lightLo.x, size);
        const float extentY = QuantizeExtent(lightHi.y - lightLo.y, size);
        const float texelX = extentX / static_cast<float>(size), texelY = extentY / static_cast<float>(size);
        const float minX = std::floor(lightLo.x / texelX) * texelX, maxX = minX + extentX;
        const float minY = std::floor(lightLo.y / texelY) * texelY, maxY = minY + extentY;
        const float farZ = lightHi.z + 0.1f;

        // Casters whose shadow can fall on something in view.
        float nearZ = lightLo.z;
        ShadowCasters.clear();
        const size_t n = list.Opaque.size();
        for (size_t i = 0; i < n; ++i) {
            const MeshDraw& d = list.Opaque[i];
            if (!d.CastShadows || d.MaterialData->Kind == MaterialKind::Silhouette) continue;
            const Vector3 inLight(view * Vector4(d.BoundsCenter, 1.0f));
            const float r = d.BoundsRadius;
            if (inLight.x + r < minX || inLight.x - r > maxX || inLight.y + r < minY ||
                inLight.y - r > maxY || inLight.z - r > farZ)
                continue;
            if (!d.Visible) {
                // Its bounding sphere swept along the light down to the lowest visible receiver (the whole
                // light depth when the light does not fall) must reach into the view.
                float reach = std::max(0.0f, farZ - inLight.z + r);
                if (dir.y < -0.05f) reach = std::clamp((d.BoundsCenter.y + r - lo.y) / -dir.y, 0.0f, reach);
                if (!CapsuleMayBeVisible(viewPlanes, d.BoundsCenter, d.BoundsCenter + dir * reach, r))
                    continue;
            }
            nearZ = std::min(nearZ, inLight.z - r);
            GpuMesh& g = MeshFor(*d.MeshData);
            auto [first, count] = g.SubMeshes[static_cast<size_t>(d.SubMesh)];
            // The next sub-meshes of the same mesh at the same place (a renderer's other slots) follow
            // in the index buffer: the depth pass needs no material, so one draw takes them all.
            while (i + 1 < n) {
                const MeshDraw& next = list.Opaque[i + 1];
                if (next.MeshData != d.MeshData || next.SubMesh != list.Opaque[i].SubMesh + 1 ||
                    !next.CastShadows || next.MaterialData->Kind == MaterialKind::Silhouette ||
                    next.World != d.World)
                    break;
                const auto [nextFirst, nextCount] = g.SubMeshes[static_cast<size_t>(next.SubMesh)];
                if (nextFirst != first + count) break;
                count += nextCount;
                ++i;
            }
            ShadowCasters.push_back({&d, &g, first, count});
        }
        nearZ -= 0.1f;
        const Matrix4 proj = glm::orthoLH_NO(minX, maxX, minY, maxY, nearZ, farZ);
        const Matrix4 lightViewProj = proj * view;
        // The comparison's bias and the lookup's push along the normal, both in world units turned into
        // the map's terms: small enough that a car's shadow starts right at its wheels.
        ShadowBias = c_shadowBiasWorld / (farZ - nearZ);  // the map holds [near, far] as [0, 1]
        ShadowNormalOffset = c_shadowNormalOffsetTexels * std::max(texelX, texelY);

        EnsureShadowMap();
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
        glViewport(0, 0, ShadowSize, ShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Slope only: it keeps the 3x3 lookups on a slanted surface from hitting its own neighbouring
        // texels; the flat part of the bias is the comparison's, in world units.
        glPolygonOffset(2.0f, 0.0f);
        glUseProgram(DepthProgram.Id);
        for (const ShadowCaster& c : ShadowCasters) {
            glBindVertexArray(c.Gpu->Vao);
            const Matrix4 mvp = lightViewProj * c.Draw->World;
            glUniformMatrix4fv(DepthMvpLoc, 1, GL_FALSE, glm::value_ptr(mvp));
            DrawElements(static_cast<GLsizei>(c.Count), c.First);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        return lightViewProj;
    }

    void SetFog(Program& p, const RenderList& list) {
        SetColor3(p, "u_fogColor", list.Settings.FogColor);
        const float start = list.Settings.FogStart;
        glUniform2f(p.Loc("u_fogRange"), start, 1.0f / std::max(list.Settings.FogEnd - start, 1e-3f));
        SetVec3(p, "u_cameraPos", list.Camera.Position);
    }

    unsigned VariantOf(const MeshDraw& d, const RenderList& list, bool shadows) const {
        const Material& m = *d.MaterialData;
        if (m.Kind == MaterialKind::Silhouette) return c_variantSilhouette;
        unsigned key = 0;
        const bool lit = m.Kind != MaterialKind::Unlit && m.Kind != MaterialKind::Particle;
        if (lit) key |= c_variantLit;
        if (lit && shadows && d.ReceiveShadows) key |= c_variantShadows;
        if (HasImage(m.MainTexture.get())) key |= c_variantTextured;
        if (list.Settings.Fog && m.Fogged) key |= c_variantFog;
        return key;
    }

    // Camera, light and fog values, the same for every draw of the frame.
    void SetFrameUniforms(MeshVariant& v, const RenderList& list, const Matrix4& lightViewProj) {
        Program& p = v.Prog;
        v.FrameSet = Frame;
        SetMat4(p, "u_viewProj", list.Camera.ViewProjection);
        SetMat4(p, "u_lightViewProj", lightViewProj);
        const Vector3 lightDir = list.Light.Valid ? list.Light.Direction : Math::Down;
        SetVec3(p, "u_lightDir", lightDir);
        const float intensity = list.Light.Valid ? list.Light.Intensity : 0.0f;
        const Color lc = list.Light.LightColor;
        glUniform3f(p.Loc("u_lightColor"), lc.r * intensity, lc.g * intensity, lc.b * intensity);
        SetColor3(p, "u_ambient", list.Settings.AmbientColor);
        glUniform1f(p.Loc("u_shadowStrength"), list.Light.ShadowStrength);
        const float texel = 1.0f / static_cast<float>(std::max(1, ShadowAllocated));
        glUniform2f(p.Loc("u_shadowTexel"), texel, texel);
        glUniform1f(p.Loc("u_shadowBias"), ShadowBias);
        glUniform1f(p.Loc("u_shadowNormalOffset"), ShadowNormalOffset);
        SetFog(p, list);
        glUniform1i(p.Loc("u_texture"), 0);
        glUniform1i(p.Loc("u_shadowMap"), 1);
    }

    // Opaque draws go grouped by program and, within a group, nearest first so that hidden pixels fail
    // the depth test before they are shaded; a draw's far edge orders it, which puts the big floor and
    // walls after the cars on them. Transparent draws keep their back-to-front order.
    void DrawMeshes(const RenderList& list, const std::vector<MeshDraw>& draws, const Matrix4& lightViewProj,
                    bool shadows, bool sortForDepth) {
        DrawOrder.clear();
        DrawVariants.resize(draws.size());
        for (size_t i = 0; i < draws.size(); ++i) {
            if (!draws[i].Visible) continue;
            DrawOrder.push_back(static_cast<uint32_t>(i));
            DrawVariants[i] = VariantOf(draws[i], list, shadows);
        }
        if (sortForDepth) {
            std::stable_sort(DrawOrder.begin(), DrawOrder.end(), [&](uint32_t a, uint32_t b) {
                if (DrawVariants[a] != DrawVariants[b]) return DrawVariants[a] < DrawVariants[b];
                return draws[a].ViewDepth + draws[a].BoundsRadius <
                       draws[b].ViewDepth + draws[b].BoundsRadius;
            });
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? ShadowTexture : WhiteTexture);
        glActiveTexture(GL_TEXTURE0);
        unsigned current = c_variantCount;
        int cull = -1;
        for (uint32_t index : DrawOrder) {
            const MeshDraw& d = draws[index];
            const Material& m = *d.MaterialData;
            const unsigned key = DrawVariants[index];
            MeshVariant& v = MeshVariants[key];
            if (key != current) {
                glUseProgram(v.Prog.Id);
                if (v.FrameSet != Frame) SetFrameUniforms(v, list, lightViewProj);
                current = key;
            }
            GpuMesh& g = MeshFor(*d.MeshData);
            glBindVertexArray(g.Vao);
            glUniformMatrix4fv(v.Model, 1, GL_FALSE, glm::value_ptr(d.World));
            glUniform4f(v.Tint, d.Tint.r, d.Tint.g, d.Tint.b, d.Tint.a);
            if (key & c_variantLit) {
                const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(d.World));
                glUniformMatrix3fv(v.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            }
            if (key & c_variantTextured) {
                glUniform4f(v.UvTransform, m.TextureScale.x, m.TextureScale.y, d.TextureOffset.x,
                            d.TextureOffset.y);
                glBindTexture(GL_TEXTURE_2D, TextureFor(m.MainTexture.get()));
            }
            const int wantCull = m.DoubleSided ? 0 : 1;
            if (wantCull != cull) {
                if (wantCull)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
                cull = wantCull;
            }
            const auto [first, count] = g.SubMeshes[static_cast<size_t>(d.SubMesh)];
            DrawElements(static_cast<GLsizei>(count), first);
        }
        glEnable(GL_CULL_FACE);
    }

    // After the opaque meshes: the far-plane triangle passes the depth test only where the depth buffer
    // still holds its cleared value.
    void DrawSky(const RenderList& list) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        Program& p = SkyProgram;
        glUseProgram(p.Id);
        SetMat4(p, "u_invViewProj", glm::inverse(list.Camera.ViewProjection));
        SetColor3(p, "u_top", list.Settings.SkyTopColor);
        SetColor3(p, "u_horizon", list.Settings.SkyHorizonColor);
        SetColor3(p, "u_bottom", list.Settings.SkyBottomColor);
        glBindVertexArray(EmptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        Stats->DrawCalls += 1;
        Stats->Triangles += 1;
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }

    void DrawDynamic(const RenderList& list) {
        // Billboards are expanded to quads here, facing the camera; strips are already triangles.
        DynamicVertices.clear();
        DynamicIndices.clear();
        std::vector<Range>& ranges = Ranges;
        ranges.clear();
        auto push = [&](const Vector3& p, const Vector2& uv, const Color& c) {
            DynamicVertices.push_back({{p.x, p.y, p.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}});
        };
        for (const StripDraw& s : list.Strips) {
            const uint32_t first = static_cast<uint32_t>(DynamicIndices.size());
            const uint32_t base = static_cast<uint32_t>(DynamicVertices.size());
            // Copy the strip's vertices, rebasing its indices.
            uint32_t minIndex = UINT32_MAX, maxIndex = 0;
            for (uint32_t i = 0; i < s.IndexCount; ++i) {
                const uint32_t k = list.StripIndices[s.FirstIndex + i];
                minIndex = std::min(minIndex, k);
                maxIndex = std::max(maxIndex, k);
            }
            if (s.IndexCount == 0) continue;
            for (uint32_t k = minIndex; k <= maxIndex; ++k) {
                const StripVertex& v = list.StripVertices[k];
                push(v.Position, v.Uv, v.Tint);
            }
            for (uint32_t i = 0; i < s.IndexCount; ++i)
                DynamicIndices.push_back(base + list.StripIndices[s.FirstIndex + i] - minIndex);
            ranges.push_back({s.MaterialData, first, s.IndexCount, false});
        }
        const Vector3 right = list.Camera.Right, up = list.Camera.Up;
        for (const BillboardBatch& b : list.BillboardBatches) {
            const uint32_t first = static_cast<uint32_t>(DynamicIndices.size());
            for (uint32_t i = 0; i < b.Count; ++i) {
                const Billboard& bb = list.Billboards[b.First + i];
                const float half = bb.Size * 0.5f;
                const float a = bb.Rotation * Math::Deg2Rad;
                const Vector3 r = (right * std::cos(a) + up * std::sin(a)) * half;
                const Vector3 u = (up * std::cos(a) - right * std::sin(a)) * half;
                const uint32_t base = static_cast<uint32_t>(DynamicVertices.size());
                push(bb.Position - r - u, {0, 1}, bb.Tint);
                push(bb.Position - r + u, {0, 0}, bb.Tint);
                push(bb.Position + r + u, {1, 0}, bb.Tint);
                push(bb.Position + r - u, {1, 1}, bb.Tint);
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                    DynamicIndices.push_back(base + k);
            }
            ranges.push_back({b.MaterialData, first, b.Count * 6, true});
        }
        if (ranges.empty()) return;
        glBindVertexArray(DynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, DynamicVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(DynamicVertices.size() * sizeof(DynamicVertex)),
                     DynamicVertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(DynamicIndices.size() * sizeof(uint32_t)), DynamicIndices.data(),
                     GL_STREAM_DRAW);
        Program& p = DynamicProgram;
        glUseProgram(p.Id);
        SetMat4(p, "u_viewProj", list.Camera.ViewProjection);
        glUniform1i(p.Loc("u_fogOn"), list.Settings.Fog ? 1 : 0);
        SetFog(p, list);
        glUniform1i(p.Loc("u_texture"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        for (const Range& r : ranges) {
            SetColor4(p, "u_tint", r.MaterialData ? r.MaterialData->MainColor : Color::White());
            const Texture* image = r.MaterialData ? r.MaterialData->MainTexture.get() : nullptr;
            glBindTexture(GL_TEXTURE_2D, !image && r.Billboards ? DiscTexture : TextureFor(image));
            DrawElements(static_cast<GLsizei>(r.Count), r.First);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }

    void DrawScreen(const RenderList& list, int width, int height) {
        if (list.Screen.empty()) return;
        Program& p = ScreenProgram;
        glUseProgram(p.Id);
        glUniform2f(p.Loc("u_viewport"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(p.Loc("u_texture"), 0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Premultiplied-free alpha blending that keeps the destination alpha meaningful.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(ScreenVao);
        glBindBuffer(GL_ARRAY_BUFFER, ScreenVbo);
        for (const ScreenBatch& b : list.Screen) {
            if (b.Indices.empty() || b.Vertices.empty()) continue;
            bool valid = true;
            for (uint32_t i : b.Indices)
                valid = valid && i < b.Vertices.size();
            if (!valid) {
                Log::Error("[GlRenderBackend] Screen batch index past its vertices; batch skipped");
                continue;
            }
            if (b.HasClip) {
                if (b.Clip.Width <= 0 || b.Clip.Height <= 0) continue;
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(std::floor(b.Clip.X)), static_cast<GLint>(std::floor(b.Clip.Y)),
                          static_cast<GLsizei>(std::ceil(b.Clip.Width)),
                          static_cast<GLsizei>(std::ceil(b.Clip.Height)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            ScreenVertices.resize(b.Vertices.size());
            for (size_t i = 0; i < b.Vertices.size(); ++i) {
                const ScreenVertex& v = b.Vertices[i];
                ScreenVertices[i] = {
                    {v.Position.x, v.Position.y}, {v.Uv.x, v.Uv.y}, {v.Tint.r, v.Tint.g, v.Tint.b, v.Tint.a}};
            }
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(ScreenVertices.size() * sizeof(ScreenVertexGpu)),
                         ScreenVertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(b.Indices.size() * sizeof(uint32_t)), b.Indices.data(),
                         GL_STREAM_DRAW);
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.Image));
            DrawElements(static_cast<GLsizei>(b.Indices.size()), 0);
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    void Submit(const RenderList& list) {
        ++Frame;
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        const int width = std::max(1, list.ScreenWidth), height = std::max(1, list.ScreenHeight);
        glFrontFace(GL_CW);  // front faces wind clockwise on screen (left-handed space)
        glCullFace(GL_BACK);

        Matrix4 lightViewProj(1.0f);
        const bool shadows =
            list.Camera.Valid && list.Light.Valid && list.Light.Shadows && !list.Opaque.empty();
        if (shadows) lightViewProj = ShadowPass(list);

        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        const Color bg = list.Camera.Valid ? list.Camera.BackgroundColor : Color::Black();
        glClearColor(bg.r, bg.g, bg.b, 1.0f);
        // The sky covers every pixel the meshes leave, so under it the colour needs no clearing.
        const bool sky = list.Camera.Valid && list.Camera.ClearFlags == CameraClear::Sky;
        if (list.Camera.Valid && (sky || list.Camera.ClearFlags == CameraClear::DepthOnly))
            glClear(GL_DEPTH_BUFFER_BIT);
        else
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        if (list.Camera.Valid) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            DrawMeshes(list, list.Opaque, lightViewProj, shadows, true);
            if (sky) DrawSky(list);
            if (!list.Transparent.empty()) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                DrawMeshes(list, list.Transparent, lightViewProj, shadows, false);
                glDepthMask(GL_TRUE);
                glDisable(GL_BLEND);
            }
            DrawDynamic(list);
        }
        DrawScreen(list, width, height);
        glBindVertexArray(0);
        if (Frame % 60 == 0) Evict();
    }
};

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::string message;
    if (!impl->Init(&message)) {
        Log::Error("[GlRenderBackend] " + message);
        if (error) *error = message;
        return nullptr;
    }
    return std::unique_ptr<GlRenderBackend>(new GlRenderBackend(std::move(impl)));
}

GlRenderBackend::GlRenderBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
GlRenderBackend::~GlRenderBackend() = default;

void GlRenderBackend::Submit(const RenderList& list) {
    m_stats = RenderStats::Of(list);
    // Calls and triangles are counted as they are really drawn (shadow pass and sky included).
    m_stats.DrawCalls = 0;
    m_stats.Triangles = 0;
    m_impl->Stats = &m_stats;
    m_impl->Submit(list);
}

void GlRenderBackend::SetShadowMapSize(int size) {
    m_impl->ShadowSize = std::clamp(size, 64, 8192);
}
size_t GlRenderBackend::CachedMeshCount() const {
    return m_impl->Meshes.size();
}
size_t GlRenderBackend::CachedTextureCount() const {
    return m_impl->Textures.size();
}

}  // namespace engine::platform
