#pragma once
// GLSL sources of the GL backend. Written against GLSL ES 3.00 features only; the header line is
// chosen by context type (desktop 3.3 core or ES 3.0) when the program is compiled.
namespace engine::platform::shaders {

inline constexpr const char* c_meshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
uniform vec4 u_uvTransform;  // xy scale, zw offset
out vec3 v_worldPos;
flat out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_lightPos;
void main() {
    vec4 wp = u_model * vec4(a_position, 1.0);
    v_worldPos = wp.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
    v_color = a_color;
    v_lightPos = u_lightViewProj * wp;
    gl_Position = u_viewProj * wp;
}
)";

inline constexpr const char* c_meshFragment = R"(
precision highp float;
in vec3 v_worldPos;
flat in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_lightPos;
uniform vec4 u_tint;
uniform sampler2D u_texture;
uniform highp sampler2D u_shadowMap;
uniform int u_mode;  // 0 lit, 1 unlit, 2 silhouette
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_shadowStrength;
uniform int u_shadows;
uniform vec3 u_cameraPos;
uniform int u_fogOn;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
out vec4 o_color;

float ShadowLight() {
    vec3 p = v_lightPos.xyz / v_lightPos.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(u_shadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x) {
        for (int y = -1; y <= 1; ++y) {
            float stored = texture(u_shadowMap, p.xy + vec2(float(x), float(y)) * texel).r;
            lit += (p.z - 0.002 > stored) ? 0.0 : 1.0;
        }
    }
    return lit / 9.0;
}

void main() {
    if (u_mode == 2) {
        o_color = u_tint;
        return;
    }
    vec4 base = u_tint * v_color * texture(u_texture, v_uv);
    vec3 color = base.rgb;
    if (u_mode == 0) {
        vec3 n = v_normal;
        float len = length(n);
        n = len > 1e-5 ? n / len : vec3(0.0, 1.0, 0.0);
        float ndl = max(dot(n, -u_lightDir), 0.0);
        float shadow = u_shadows == 1 ? mix(1.0, ShadowLight(), u_shadowStrength) : 1.0;
        color = base.rgb * (u_ambient + u_lightColor * ndl * shadow);
    }
    if (u_fogOn == 1) {
        float d = distance(v_worldPos, u_cameraPos);
        float f = clamp((d - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-3), 0.0, 1.0);
        color = mix(color, u_fogColor, f);
    }
    o_color = vec4(color, base.a);
}
)";

inline constexpr const char* c_depthVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_lightMvp;
void main() { gl_Position = u_lightMvp * vec4(a_position, 1.0); }
)";

inline constexpr const char* c_depthFragment = R"(
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(1.0); }
)";

inline constexpr const char* c_skyVertex = R"(
const vec2 c_corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(c_corners[gl_VertexID], 0.0, 1.0); }
)";

inline constexpr const char* c_skyFragment = R"(
precision highp float;
uniform mat4 u_invViewProj;
uniform vec2 u_viewport;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
out vec4 o_color;
void main() {
    vec2 ndc = gl_FragCoord.xy / u_viewport * 2.0 - 1.0;
    vec4 a = u_invViewProj * vec4(ndc, -1.0, 1.0);
    vec4 b = u_invViewProj * vec4(ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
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
uniform vec2 u_fogRange;
out vec4 o_color;
void main() {
    vec4 c = u_tint * v_color * texture(u_texture, v_uv);
    if (u_fogOn == 1) {
        float d = distance(v_worldPos, u_cameraPos);
        float f = clamp((d - u_fogRange.x) / max(u_fogRange.y - u_fogRange.x, 1e-3), 0.0, 1.0);
        c.rgb = mix(c.rgb, u_fogColor, f);
    }
    o_color = c;
}
)";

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

inline constexpr const char* c_screenFragment = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

}  // namespace engine::platform::shaders
