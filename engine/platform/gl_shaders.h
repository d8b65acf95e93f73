/*
 * Holds the GLSL text for each draw path as vertex and fragment pairs joined by matching in and
 * out names. The depth pair fills the light's depth map, which the SHADOWS variant of the mesh
 * pair then reads back through a comparison sampler. The sky pair needs no vertex data, while the
 * dynamic pair takes ready world positions and the screen pair takes pixel positions. No string
 * carries a #version line, so one has to be put in front, before any variant defines. Both mesh
 * strings need the same defines, and SHADOWS needs LIT because the shadow offset uses the normal
 * computed there.
 */
#pragma once
// GLSL sources of the GL backend. Written against GLSL ES 3.00 features only; the header line is
// chosen by context type (desktop 3.3 core or ES 3.0) when the program is compiled.
namespace engine::platform::shaders {

// The mesh program is compiled in variants: the backend puts some of these lines before the source
//   LIT         lit by the directional light (otherwise the colour is used as is)
//   SILHOUETTE  flat tint only: no light, texture or fog
//   TEXTURED    the material has an image (untextured draws skip the sampling)
//   SHADOWS     darkened where the shadow map says the light is blocked (LIT only)
//   FOG         distance fog
// so that a fragment runs only the work its draw needs: the software rasteriser executes both sides of
// a branch, even one on a uniform.
inline constexpr const char* c_meshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec4 u_tint;
out vec4 v_color;
#ifdef TEXTURED
uniform vec4 u_uvTransform;  // xy scale, zw offset
out vec2 v_uv;
#endif
#ifdef LIT
uniform mat3 u_normalMatrix;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
// Light from the sun on this face. The normals are flat (one per face, from its provoking vertex),
// so the face's light is worked out once here instead of at every pixel.
flat out vec3 v_direct;
#endif
#ifdef SHADOWS
uniform mat4 u_lightViewProj;
uniform float u_shadowNormalOffset;  // world units along the normal
// Shadow map coordinates in [0, 1]. The light's projection is orthographic (w = 1), so they are
// affine in the position and interpolate exactly.
out vec3 v_shadowCoord;
#endif
#ifdef FOG
uniform vec3 u_cameraPos;
out vec3 v_fromCamera;
#endif
void main() {
    vec4 wp = u_model * vec4(a_position, 1.0);
#ifdef SILHOUETTE
    v_color = u_tint;
#else
    v_color = u_tint * a_color;
#endif
#ifdef TEXTURED
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
#endif
#ifdef LIT
    vec3 n = u_normalMatrix * a_normal;
    float len = length(n);
    n = len > 1e-5 ? n / len : vec3(0.0, 1.0, 0.0);
    v_direct = u_lightColor * max(dot(n, -u_lightDir), 0.0);
#endif
#ifdef SHADOWS
    vec4 lp = u_lightViewProj * vec4(wp.xyz + n * u_shadowNormalOffset, 1.0);
    v_shadowCoord = lp.xyz / lp.w * 0.5 + 0.5;
#endif
#ifdef FOG
    v_fromCamera = wp.xyz - u_cameraPos;
#endif
    gl_Position = u_viewProj * wp;
}
)";

// Texture, light and fog are applied in that order, so fog is neither tinted nor shadowed, and
// alpha passes through untouched. Shadow weakens only the direct term: with strength 0.6, a fully
// blocked point keeps mix(1, 0, 0.6) = 0.4 of the sun plus all the ambient. Points outside the
// shadow map count as lit. For fog starting at 50 and thickening over 100, u_fogRange is (50,
// 0.01), so a point at distance 100 gets a fog factor of 0.5.
inline constexpr const char* c_meshFragment = R"(
precision highp float;
in vec4 v_color;
out vec4 o_color;
#ifdef TEXTURED
uniform sampler2D u_texture;
in vec2 v_uv;
#endif
#ifdef LIT
uniform vec3 u_ambient;
flat in vec3 v_direct;
#endif
#ifdef SHADOWS
uniform highp sampler2DShadow u_shadowMap;  // a lookup blends the comparisons of 2x2 texels: 1 lit
uniform vec2 u_shadowTexel;                 // one texel of the shadow map, in texture coordinates
uniform float u_shadowStrength;
uniform float u_shadowBias;  // in the map's depth terms
in vec3 v_shadowCoord;
// Fraction of the light that reaches this point: four filtered lookups a texel and a half apart blend
// the 3x3 texels around it with falling weights, so a shadow's edge fades smoothly over about three
// texels instead of in steps.
float ShadowLight() {
    vec3 p = v_shadowCoord;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float ref = p.z - u_shadowBias;
    vec2 d = u_shadowTexel * 0.75;  // from the centre to each lookup
    float lit = texture(u_shadowMap, vec3(p.xy + vec2(-d.x, -d.y), ref)) +
                texture(u_shadowMap, vec3(p.xy + vec2(d.x, -d.y), ref)) +
                texture(u_shadowMap, vec3(p.xy + vec2(-d.x, d.y), ref)) +
                texture(u_shadowMap, vec3(p.xy + vec2(d.x, d.y), ref));
    return lit * 0.25;
}
#endif
#ifdef FOG
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;  // distance where fog starts, 1 / distance over which it thickens fully
in vec3 v_fromCamera;
#endif
void main() {
#ifdef SILHOUETTE
    o_color = v_color;
#else
    vec4 base = v_color;
#ifdef TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    vec3 color = base.rgb;
#ifdef LIT
#ifdef SHADOWS
    float shadow = mix(1.0, ShadowLight(), u_shadowStrength);
    color *= u_ambient + v_direct * shadow;
#else
    color *= u_ambient + v_direct;
#endif
#endif
#ifdef FOG
    float f = clamp((length(v_fromCamera) - u_fogRange.x) * u_fogRange.y, 0.0, 1.0);
    color = mix(color, u_fogColor, f);
#endif
    o_color = vec4(color, base.a);
#endif
}
)";

// One matrix takes model space straight to the light's clip space. It must agree with
// u_lightViewProj * u_model of the mesh program, or the stored depths would not match the ones
// compared against them.
inline constexpr const char* c_depthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightMvp;
void main() { gl_Position = u_lightMvp * vec4(a_position, 1.0); }
)";

// The depth that matters comes from gl_Position through the fixed depth write; the constant colour
// carries no information, so mediump is enough.
inline constexpr const char* c_depthFragment = R"(
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

// Three vertices drawn from index 0 make one oversized triangle whose long edge passes through (1,
// 1), so it covers the whole screen without a vertex buffer or a diagonal seam.
inline constexpr const char* c_skyVertex = R"(
const vec2 c_corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
uniform mat4 u_invViewProj;
// The pixel's points on the near and far planes, homogeneous: linear across the screen, so they
// interpolate exactly and the fragment needs no matrix.
out vec4 v_near;
out vec4 v_far;
// At the far plane: drawn after the opaque meshes with a less-or-equal depth test, the sky shades only
// the pixels nothing else covers.
void main() {
    vec2 ndc = c_corners[gl_VertexID];
    v_near = u_invViewProj * vec4(ndc, -1.0, 1.0);
    v_far = u_invViewProj * vec4(ndc, 1.0, 1.0);
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

// The divisions by w happen per pixel because only the homogeneous points interpolate linearly.
// Above the horizon the blend follows dir.y directly, so 0.5 is halfway to u_top. Below it the
// blend is four times faster: -0.125 is halfway and u_bottom is reached at -0.25.
inline constexpr const char* c_skyFragment = R"(
precision highp float;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
in vec4 v_near;
in vec4 v_far;
out vec4 o_color;
void main() {
    vec3 dir = normalize(v_far.xyz / v_far.w - v_near.xyz / v_near.w);
    vec3 color = dir.y >= 0.0 ? mix(u_horizon, u_top, clamp(dir.y, 0.0, 1.0))
                              : mix(u_horizon, u_bottom, clamp(-dir.y * 4.0, 0.0, 1.0));
    o_color = vec4(color, 1.0);
}
)";

// Strips and billboards: world positions with a colour per vertex.
inline constexpr const char* c_dynamicVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec3 v_worldPos;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_worldPos = a_position;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// The texture is sampled on every draw, so a plain coloured draw needs a white texture bound to
// keep its colour. Fog is switched by a uniform here rather than by a compiled variant, and it
// changes rgb only, leaving alpha for blending.
inline constexpr const char* c_dynamicFragment = R"(
precision highp float;
in vec3 v_worldPos;
in vec2 v_uv;
in vec4 v_color;
uniform vec4 u_tint;
uniform sampler2D u_texture;
uniform vec3 u_cameraPos;
uniform int u_fogOn;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;  // distance where fog starts, 1 / distance over which it thickens fully
out vec4 o_color;
void main() {
    vec4 c = u_tint * v_color * texture(u_texture, v_uv);
    if (u_fogOn == 1) {
        float d = distance(v_worldPos, u_cameraPos);
        float f = clamp((d - u_fogRange.x) * u_fogRange.y, 0.0, 1.0);
        c.rgb = mix(c.rgb, u_fogColor, f);
    }
    o_color = c;
}
)";

// Positions are in the units of u_viewport with the origin at the bottom left: with a viewport
// width of 800, x = 200 becomes 200 / 800 * 2 - 1 = -0.5. Depth is constant, so overlap is decided
// by draw order or GL state, not by position.
inline constexpr const char* c_screenVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_viewport;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_viewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Vertex colour multiplies the texel, alpha included, so a white texel gives a flat coloured
// shape.
inline constexpr const char* c_screenFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

}  // namespace engine::platform::shaders
