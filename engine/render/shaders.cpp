/*
 * Builds GL programs from the shader texts held here. meshDefines turns feature bits into defines,
 * withHeader puts the version line and those defines in front of a body, and buildProgram compiles
 * both stages from the result and links them. Failures are logged and come back as 0, with the GL
 * objects already deleted. The texts meet the C++ side through fixed attribute locations and
 * uniform names, so a change to either must be made on both sides.
 */
#include "engine/render/shaders.h"

#include "engine/core/log.h"

#include <vector>

namespace tg::shaders {

// Walks the table in a fixed order, so equal features give equal text. Features 17, which is 16 +
// 1, give the lines for TEXTURED and FOG. No bits give an empty string: a lit, untextured mesh in
// its instance colour. A new feature needs a row here, or its bit has no effect.
std::string meshDefines(uint32_t features) {
    std::string d;
    const std::pair<uint32_t, const char*> names[] = {{kTextured, "TEXTURED"},
                                                      {kVertexColors, "VERTEX_COLORS"},
                                                      {kUnlit, "UNLIT"},
                                                      {kReceiveShadows, "RECEIVE_SHADOWS"},
                                                      {kFog, "FOG"},
                                                      {kLocalLights, "LOCAL_LIGHTS"},
                                                      {kWorldSpace, "WORLD_SPACE"}};
    for (const auto& [bit, name] : names)
        if (features & bit) d += std::string("#define ") + name + "\n";
    return d;
}

std::string withHeader(GlApi api, const std::string& defines, const char* body) {
    std::string header = api == GlApi::Es30 ? "#version 300 es\n"
                                              "precision highp float;\n"
                                              "precision highp int;\n"
                                              "precision highp sampler2D;\n"
                                              "precision highp sampler2DShadow;\n"
                                            : "#version 330 core\n";
    return header + defines + body;
}

namespace {

// Returns the shader, which the caller then owns, or 0 after logging the driver's message. The
// name only serves that log line.
GLuint compile(GLenum stage, const std::string& source, const char* name) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // GL copies the text during this call, so the string has to live no longer than that. A null
    // length means it ends at its terminator.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zero byte keeps the message a valid string even when the driver reports a
        // length of 0.
        std::vector<char> message(static_cast<size_t>(length) + 1, '\0');
        glGetShaderInfoLog(shader, length, nullptr, message.data());
        log::errorf("{} {} shader does not compile: {}", name,
                    stage == GL_VERTEX_SHADER ? "vertex" : "fragment", message.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Both stages get the same defines, which keeps their interfaces matched: TEXTURED, for example,
// adds vUv as an output of one and an input of the other. The caller owns the returned program and
// must check for 0.
GLuint buildProgram(GlApi api, const char* name, const char* vertexBody, const char* fragmentBody,
                    const std::string& defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, withHeader(api, defines, vertexBody), name);
    GLuint fs = compile(GL_FRAGMENT_SHADER, withHeader(api, defines, fragmentBody), name);
    // Tested only after both have been compiled, so one run logs the errors of both stages.
    // Whichever did compile is deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    // No attribute locations are bound before linking, because the vertex texts fix them with
    // layout qualifiers.
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program goes, so nothing has
    // to be kept or deleted later.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // Stages that compile alone can still fail together, for instance when an input of the
    // fragment stage has no matching output.
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> message(static_cast<size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, message.data());
        log::errorf("{} program does not link: {}", name, message.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Meshes, instanced: each instance brings its model matrix and colour (WORLD_SPACE: batched vertices are
// in the world already). Compiled once per combination of features a draw needs, so a software
// rasteriser never pays for work a draw does not use.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifndef UNLIT
out vec3 vNormal;
#endif
#ifdef RECEIVE_SHADOWS
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vShadow;
#endif
#ifdef LOCAL_LIGHTS
out vec3 vWorld;
#endif
#ifdef FOG
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
out float vFog;
#endif
void main() {
#ifdef WORLD_SPACE
    vec4 world = vec4(aPosition, 1.0);
#else
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
#endif
#ifdef VERTEX_COLORS
    vColor = iColor * aColor;
#else
    vColor = iColor;
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifndef UNLIT
#ifdef WORLD_SPACE
    vec3 n = aNormal;
#else
    mat3 m = mat3(model);
    // The cofactor matrix turns normals like the inverse transpose (up to scale) without an inverse.
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cofactor * aNormal);
#endif
    vNormal = n;
#endif
#ifdef RECEIVE_SHADOWS
    // Pushing the lookup point out along the normal keeps lit faces free of shadow acne.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
#endif
#ifdef LOCAL_LIGHTS
    vWorld = world.xyz;
#endif
#ifdef FOG
    vFog = clamp((distance(world.xyz, uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
#endif
    gl_Position = uViewProj * world;
}
)";

// Light adds up as ambient, sun and local lights, then multiplies the base colour; fog comes last
// and leaves alpha alone. Back faces flip the normal, so open meshes are lit from both sides.
// Shadow dims only the sun: at strength 0.7 full shadow leaves 0.3 of it. A local light fades with
// the square of its remaining range, so at 5 of 10 it gives 0.25. A spot of 60 degrees fades in
// between cosines 0.866 and 0.893. The light arrays must stay as long as kMaxLocalLights.
const char* const kMeshFragment = R"(
in vec4 vColor;
out vec4 fragColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
in vec2 vUv;
#endif
#ifndef UNLIT
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
in vec3 vNormal;
#endif
#ifdef RECEIVE_SHADOWS
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel; // one texel of the shadow map, in map coordinates
in vec3 vShadow;

// Four bilinear compares half a texel around the point: a 3 × 3 texel tent, so the stair steps of a map
// texel do not show along a wall's shadow. Where two opposite taps agree on full light or full shadow the
// other two almost always do as well, so most of the view pays for two.
float shadowLit(vec3 p) {
    vec2 d = 0.5 * uShadowTexel;
    float a = texture(uShadowMap, vec3(p.xy - d, p.z));
    float b = texture(uShadowMap, vec3(p.xy + d, p.z));
    if (a == b && (a == 0.0 || a == 1.0)) return a;
    float c = texture(uShadowMap, vec3(p.x + d.x, p.y - d.y, p.z));
    float e = texture(uShadowMap, vec3(p.x - d.x, p.y + d.y, p.z));
    return 0.25 * (a + b + c + e);
}
#endif
#ifdef LOCAL_LIGHTS
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
in vec3 vWorld;
#endif
#ifdef FOG
uniform vec3 uFogColor;
in float vFog;
#endif

void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 rgb = base.rgb;
#ifndef UNLIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sun = max(dot(n, uSunDirection), 0.0);
#ifdef RECEIVE_SHADOWS
    // Compared only where a shadow can fall: a face turned from the sun is unlit already, and beyond the
    // map there is nothing to compare with. A real branch, so a software rasteriser skips whole blocks.
    if (sun > 0.0 && all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0))))
        sun *= mix(1.0, shadowLit(vShadow), uShadowStrength);
#endif
    vec3 light = uAmbient + uSunColor * sun;
#ifdef LOCAL_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPosition[i].xyz - vWorld;
        float d = length(toLight);
        vec3 l = toLight / max(d, 1e-4);
        float fall = clamp(1.0 - d / uLightPosition[i].w, 0.0, 1.0);
        float cone = smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), dot(-l, uLightSpot[i].xyz));
        light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * fall * fall * cone);
    }
#endif
    rgb *= light;
#endif
#ifdef FOG
    rgb = mix(rgb, uFogColor, vFog);
#endif
    fragColor = vec4(rgb, base.a);
}
)";

// Shadow casters: depth only.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
#ifdef WORLD_SPACE
    gl_Position = uViewProj * vec4(aPosition, 1.0);
#else
    gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
#endif
}
)";

// Depth is written without any help from the shader, so an empty main is enough, and it needs no
// output because renderShadowMap masks colour off. ES still requires a fragment stage for a
// program to draw.
const char* const kDepthFragment = R"(
void main() {}
)";

// A dome of directions around the camera, pinned to the far plane; the gradient is worked out per vertex
// so each sky pixel costs one interpolated colour.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aDirection;
uniform mat4 uViewProj;
uniform vec3 uCameraPosition;
uniform float uRadius;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec3 vColor;
void main() {
    vec3 d = normalize(aDirection);
    vColor = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uBottom, sqrt(-d.y));
    vec4 p = uViewProj * vec4(uCameraPosition + d * uRadius, 1.0);
    gl_Position = vec4(p.xy, p.w * 0.99999, p.w);
}
)";

// The gradient arrives ready from the vertices, so how smooth it looks depends on how finely the
// dome is divided. Alpha is 1 because the sky is drawn without blending and replaces the cleared
// colour.
const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Screen-space quads in pixels (origin top-left): UI rectangles, text, flares.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Texture and vertex colour multiply, alpha included, so a white opaque texel leaves the vertex
// colour as it is, and a texture that is white with varying alpha acts as a mask for it.
const char* const kUiFragment = R"(
uniform sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// Camera-facing squares, instanced: centre and size, colour, rotation in the screen plane.
const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 4) in vec4 iCenterSize;
layout(location = 5) in vec4 iColor;
layout(location = 6) in float iRotation;
uniform mat4 uView;
uniform mat4 uProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
    float c = cos(iRotation), s = sin(iRotation);
    vec2 corner = vec2(c * aCorner.x + s * aCorner.y, -s * aCorner.x + c * aCorner.y) * iCenterSize.w;
    vec4 view = uView * vec4(iCenterSize.xyz, 1.0);
    view.xy += corner;
    vColor = iColor;
    vUv = vec2(aCorner.x + 0.5, 0.5 - aCorner.y);
    gl_Position = uProjection * view;
}
)";

// Colour is not premultiplied here: the blend functions in drawParticles multiply by the source
// alpha, and doing it here too would darken soft edges. The texture coordinates are taken from the
// corner before it is rotated, so the picture turns with its square. A rotation of 90 degrees
// moves corner (0.5, 0) to (0, -0.5), which is clockwise on screen.
const char* const kParticleFragment = R"(
uniform sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

} // namespace tg::shaders
