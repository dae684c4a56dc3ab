#pragma once
// The renderer's GLSL, one source for both OpenGL 3.3 core and OpenGL ES 3.0: each stage gets a
// `#version` line (and for ES the precision lines) put in front when it is compiled.
#include "engine/platform/window_sdl.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace tg::shaders {

// Vertex attribute slots shared by the mesh VAOs and the shaders.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kUv = 3,
    kInstanceModel = 4, // four slots: 4..7, one per matrix column
    kInstanceColor = 8,
};

// Features of a mesh shader variant; each becomes a #define in front of the mesh shaders.
enum MeshFeature : uint32_t {
    kTextured = 1,
    kVertexColors = 2,
    kUnlit = 4,
    kReceiveShadows = 8,
    kFog = 16,
    kLocalLights = 32,
    kWorldSpace = 64, // vertices already in the world (batched), no model matrix
};
// The #define lines for a set of MeshFeature bits.
std::string meshDefines(uint32_t features);

// Upper bound of local lights per frame (uniform arrays in the mesh shader).
inline constexpr int kMaxLocalLights = 8;

// The version header for api, then defines, then body.
std::string withHeader(GlApi api, const std::string& defines, const char* body);
// Compiles and links; 0 and an error line naming the program and the driver's message on failure.
GLuint buildProgram(GlApi api, const char* name, const char* vertexBody, const char* fragmentBody,
                    const std::string& defines = "");

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

} // namespace tg::shaders
