#include "engine/render/shaders.h"

#include "engine/core/log.h"

#include <vector>

namespace tg::shaders {

std::string withHeader(GlApi api, const char* body) {
    std::string header = api == GlApi::Es30 ? "#version 300 es\n"
                                              "precision highp float;\n"
                                              "precision highp int;\n"
                                              "precision highp sampler2D;\n"
                                              "precision highp sampler2DShadow;\n"
                                            : "#version 330 core\n";
    return header + body;
}

namespace {

GLuint compile(GLenum stage, const std::string& source, const char* name) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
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

GLuint buildProgram(GlApi api, const char* name, const char* vertexBody, const char* fragmentBody) {
    GLuint vs = compile(GL_VERTEX_SHADER, withHeader(api, vertexBody), name);
    GLuint fs = compile(GL_FRAGMENT_SHADER, withHeader(api, fragmentBody), name);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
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

// Lit meshes, instanced: each instance brings its model matrix and colour.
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
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform int uFlags;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vShadow;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // The cofactor matrix turns normals like the inverse transpose (up to scale) without an inverse.
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vec3 n = normalize(cofactor * aNormal);
    vWorld = world.xyz;
    vNormal = n;
    vColor = (uFlags & 2) != 0 ? iColor * aColor : iColor;
    vUv = aUv;
    // Pushing the lookup point out along the normal keeps lit faces free of shadow acne.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * uShadowNormalOffset, 1.0)).xyz;
    gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uFlags;
uniform vec3 uCameraPosition;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform int uLightCount;
uniform vec4 uLightPosition[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec4 uFogColor;
uniform vec2 uFogRange;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vShadow;
out vec4 fragColor;

float sunShadow() {
    if (vShadow.x <= 0.0 || vShadow.x >= 1.0 || vShadow.y <= 0.0 || vShadow.y >= 1.0 || vShadow.z >= 1.0)
        return 1.0;
    // Four bilinear compares in a square: soft edges for the price of four taps.
    float s = texture(uShadowMap, vShadow + vec3(-0.5, -0.5, 0.0) * vec3(uShadowTexel, 0.0));
    s += texture(uShadowMap, vShadow + vec3(0.5, -0.5, 0.0) * vec3(uShadowTexel, 0.0));
    s += texture(uShadowMap, vShadow + vec3(-0.5, 0.5, 0.0) * vec3(uShadowTexel, 0.0));
    s += texture(uShadowMap, vShadow + vec3(0.5, 0.5, 0.0) * vec3(uShadowTexel, 0.0));
    return s * 0.25;
}

void main() {
    vec4 base = vColor;
    if ((uFlags & 1) != 0) base *= texture(uTexture, vUv);
    vec3 rgb = base.rgb;
    if ((uFlags & 4) == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 light = uAmbient;
        float sun = max(dot(n, uSunDirection), 0.0);
        if (sun > 0.0) {
            float shadow = (uFlags & 8) != 0 ? sunShadow() : 1.0;
            light += uSunColor * sun * mix(1.0, shadow, uShadowStrength);
        }
        for (int i = 0; i < uLightCount; ++i) {
            vec3 toLight = uLightPosition[i].xyz - vWorld;
            float d = length(toLight);
            vec3 l = toLight / max(d, 1e-4);
            float fall = clamp(1.0 - d / uLightPosition[i].w, 0.0, 1.0);
            float cone = smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), dot(-l, uLightSpot[i].xyz));
            light += uLightColor[i].rgb * (max(dot(n, l), 0.0) * fall * fall * cone);
        }
        rgb *= light;
    }
    if (uFogColor.a > 0.0) {
        float f = clamp((distance(vWorld, uCameraPosition) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        rgb = mix(rgb, uFogColor.rgb, f);
    }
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
    gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// One triangle over the viewport at the far plane; the gradient follows the world direction of each pixel.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(dir.y)) : mix(uHorizon, uBottom, sqrt(-dir.y));
    fragColor = vec4(c, 1.0);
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
