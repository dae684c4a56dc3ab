#pragma once
// The renderer's GLSL, one source for both OpenGL 3.3 core and OpenGL ES 3.0: each stage gets a
// `#version` line (and for ES the precision lines) put in front when it is compiled.
#include "engine/platform/window_sdl.h"

#include <epoxy/gl.h>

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

// Bits of the mesh shader's uFlags.
enum MeshFlag : int {
    kTextured = 1,
    kVertexColors = 2,
    kUnlit = 4,
    kReceiveShadows = 8,
};

// Upper bound of local lights per frame (uniform arrays in the mesh shader).
inline constexpr int kMaxLocalLights = 8;

// The version header for api followed by body.
std::string withHeader(GlApi api, const char* body);
// Compiles and links; 0 and an error line naming the program and the driver's message on failure.
GLuint buildProgram(GlApi api, const char* name, const char* vertexBody, const char* fragmentBody);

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
