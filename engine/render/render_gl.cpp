/*
 * Draws frames with OpenGL and keeps the GPU copies of meshes and textures behind ids. create()
 * runs init(), which builds the first programs, buffers and the UI atlas; the mesh and texture
 * calls check their input, upload it and record the GL names in the shared gl::State. render()
 * gathers what the passes will draw, uploads the batched vertices, draws the shadow map, then the
 * cameras into the window or an offscreen target, and puts the UI on top. GL calls need the
 * context current on the calling thread, destruction included, and the names in the state are
 * released by hand.
 */
#include "engine/render/render_gl.h"

#include "engine/core/log.h"
#include "engine/render/gl_internal.h"
#include "engine/render/shaders.h"

#include <cmath>
#include <cstddef>

namespace tg {

namespace gl {

// Builds a program on first use and returns 0 if there is none to use. The tried flag is set
// before the build, so a program that fails to compile costs one attempt rather than one per
// frame. A program without a recipe name is not marked, so it can still be built once a recipe is
// filled in.
GLuint programId(State& s, Program& p) {
    if (p.id || p.tried || !p.recipe.name) return p.id;
    p.tried = true;
    p.id = shaders::buildProgram(s.api, p.recipe.name, p.recipe.vertex, p.recipe.fragment, p.recipe.defines);
    if (p.id) {
        // glUniform1i writes to the program in use, so the new one has to be made current first.
        // It stays current afterwards, but only on the call that built it; callers that want to
        // draw must select it themselves.
        glUseProgram(p.id);
        glUniform1i(p.at("uTexture"), 0); // -1 in programs without it, which GL ignores
    }
    return p.id;
}

// Looks a uniform up by name and remembers the answer, including -1 for a name the program lacks,
// so GL is asked once per name. The program must already be linked: a lookup made earlier would
// store a wrong location for good.
GLint Program::at(const char* name) {
    auto found = uniforms.find(name);
    if (found != uniforms.end()) return found->second;
    GLint location = glGetUniformLocation(id, name);
    uniforms.emplace(name, location);
    return location;
}

// Empties GL's queue of pending errors and returns false if there were any. Errors left by earlier
// calls are counted too, so the place named is where they were noticed, not always where they
// arose.
bool checkErrors(State& s, const char* where) {
    bool clean = true;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        clean = false;
        // A broken driver call tends to repeat every frame; a few lines say enough.
        if (s.errorsLogged < 8) {
            // The count is kept in the state, so the limit of eight lines is shared by all
            // callers. Later errors are still drained and still make the result false.
            ++s.errorsLogged;
            log::errorf("OpenGL error 0x{:04x} in {}", e, where);
        }
    }
    return clean;
}

// Creates an RGBA8 texture and leaves it bound to the active unit. Null pixels only reserve
// storage, whose contents are undefined until something writes them, as init() does for the UI
// atlas.
GLuint makeTexture(int width, int height, const uint8_t* rgba, const TextureSettings& settings) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint wrap = settings.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GLint mag = settings.linear ? GL_LINEAR : GL_NEAREST;
    // A minifying filter that reads mipmaps makes a texture without them incomplete, and sampling
    // it does not give its picture. So without mipmaps the magnifying filter serves both ways.
    GLint min =
        settings.mipmaps ? (settings.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    if (settings.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return id;
}

void uploadInstances(State& s, const std::vector<Instance>& instances) {
    size_t bytes = instances.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
    // Capacity is in bytes, and at least doubles when exceeded, so a slowly growing scene does not
    // resize every pass: with room for 1000 bytes, a need of 1500 gives 2000, and a need of 5000
    // gives 5000.
    if (bytes > s.instanceCapacity) s.instanceCapacity = std::max(bytes, s.instanceCapacity * 2);
    // Fresh storage each pass, so the driver need not wait for the last pass's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instanceCapacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

// Aims the bound VAO's instance slots at the instance numbered first, so that a plain instanced
// draw starts there. Column 2 of the model matrix for instance 3 is read from byte 3 *
// sizeof(Instance) + 2 * sizeof(Vec4). The right VAO must be bound before the call, since it is
// the VAO that records these pointers.
void pointInstances(State& s, size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, s.instanceBuffer);
    const GLsizei stride = sizeof(Instance);
    size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(shaders::kInstanceModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + c * sizeof(Vec4)));
    }
    glVertexAttribPointer(shaders::kInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + offsetof(Instance, color)));
}

} // namespace gl

namespace {

using gl::GpuVertex;

// Interleaves the separate arrays of a mesh into one vertex array. Positions set the count.
// Colours and texture coordinates may be shorter or absent: vertices past their end stay white and
// at (0, 0). Normals are all or nothing, and a count that differs from the positions has them
// computed anew.
void fillVertices(const MeshData& data, std::vector<GpuVertex>& out) {
    const std::vector<Vec3>* normals = &data.normals;
    MeshData withNormals;
    if (data.normals.size() != data.vertices.size()) {
        // A runtime mesh without normals still gets lit sensibly.
        withNormals.vertices = data.vertices;
        withNormals.triangles = data.triangles;
        computeNormals(withNormals);
        normals = &withNormals.normals;
    }
    out.resize(data.vertices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        GpuVertex& v = out[i];
        const Vec3& p = data.vertices[i];
        const Vec3& n = (*normals)[i];
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {255, 255, 255, 255}, {0, 0}};
        if (i < data.colors.size()) {
            const Color& c = data.colors[i];
            v.color[0] = gl::toByte(c.r);
            v.color[1] = gl::toByte(c.g);
            v.color[2] = gl::toByte(c.b);
            v.color[3] = gl::toByte(c.a);
        }
        if (i < data.uvs.size()) {
            v.uv[0] = data.uvs[i].x;
            v.uv[1] = data.uvs[i].y;
        }
    }
}

// Sends a mesh to its existing GL buffers, for a first upload and for later updates alike, then
// refreshes the CPU-side facts kept with it. The caller has already checked the data.
void uploadMesh(gl::Mesh& mesh, const MeshData& data) {
    std::vector<GpuVertex> vertices;
    fillVertices(data, vertices);
    // The index buffer binding belongs to the bound VAO. Binding this mesh's VAO first keeps the
    // upload below from replacing the index buffer of some other VAO, and it is unbound again
    // before the function ends.
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex));
    // Capacities count elements, not bytes. Data that fits is written over the old; the leftover
    // tail is harmless because indexCount limits what is drawn. A mesh whose first upload was
    // empty still has capacity 0, so its next upload counts as the first again.
    if (vertices.size() <= mesh.vertexCapacity && mesh.vertexCapacity > 0) {
        if (vertexBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
    } else {
        // The first upload sizes the buffer exactly; a mesh that grows is rebuilt, so leave it headroom.
        size_t capacity = mesh.vertexCapacity == 0 ? vertices.size() : vertices.size() * 3 / 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(GpuVertex)), nullptr,
                     mesh.vertexCapacity == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
        // The storage above was reserved with null data because capacity may exceed what there is
        // to copy. A mesh sized for 100 vertices that grows to 140 gets room for 210, of which 140
        // are filled here.
        if (vertexBytes) glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices.data());
        mesh.vertexCapacity = capacity;
    }
    // Big meshes are drawn piece by piece, so their triangles go up sorted by place.
    std::vector<uint32_t> sorted;
    const std::vector<uint32_t>* triangles = &data.triangles;
    mesh.chunks.clear();
    if (vertices.size() > gl::kBatchVertexLimit) {
        // The chunking works on a copy, as the caller's data is const. If it yields no chunks, the
        // original order is uploaded and the mesh has no pieces.
        sorted = data.triangles;
        mesh.chunks = chunkTriangles(data.vertices, sorted);
        if (!mesh.chunks.empty()) triangles = &sorted;
    }
    GLsizeiptr indexBytes = static_cast<GLsizeiptr>(triangles->size() * sizeof(uint32_t));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    if (triangles->size() <= mesh.indexCapacity && mesh.indexCapacity > 0) {
        if (indexBytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, triangles->data());
    } else {
        size_t capacity = mesh.indexCapacity == 0 ? triangles->size() : triangles->size() * 3 / 2;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(uint32_t)), nullptr,
                     mesh.indexCapacity == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
        if (indexBytes) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, triangles->data());
        mesh.indexCapacity = capacity;
    }
    glBindVertexArray(0);
    if (vertices.size() <= gl::kBatchVertexLimit) {
        // Meshes up to the batch limit keep their vertices and indices in main memory as well. The
        // move empties the local array, so it has to come after the last use of its contents and
        // size.
        mesh.cpuVertices = std::move(vertices);
        mesh.cpuIndices = data.triangles;
    } else {
        mesh.cpuVertices.clear();
        mesh.cpuIndices.clear();
    }
    mesh.indexCount = static_cast<GLsizei>(data.triangles.size());
    // Rises on each upload, so a holder of older data can tell that the mesh behind the same id
    // has changed.
    ++mesh.revision;
    mesh.bounds = computeBounds(data);
    mesh.sphereCenter = mesh.bounds.center();
    // The sphere is centred on the box and its radius is the length of the box's extents: extents
    // of (1, 2, 2) give a radius of 3. It is quick to test against but looser than the box.
    mesh.sphereRadius = glm::length(mesh.bounds.extents());
}

// Points the bound VAO's vertex slots at GpuVertex data in the bound array buffer.
void setVertexLayout() {
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(shaders::kColor);
    // Normalised, so the stored bytes 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(shaders::kUv);
    glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(GpuVertex, uv)));
}

// Creates a mesh's GL objects and records its attribute layout once. The buffers have no storage
// until uploadMesh fills them, and the shared instance buffer must already exist, because its name
// is recorded in the VAO here.
gl::Mesh newMesh(GLuint instanceBuffer) {
    gl::Mesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    setVertexLayout();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Covers the four matrix columns and the colour after them, which relies on those slot numbers
    // being consecutive. The null offsets only hold the place: pointInstances sets the real ones.
    // A divisor of 1 moves on once per instance rather than once per vertex.
    for (GLuint slot = shaders::kInstanceModel; slot <= shaders::kInstanceColor; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, sizeof(gl::Instance), nullptr);
        glVertexAttribDivisor(slot, 1);
    }
    // Bound while the VAO is active, so that the VAO remembers it; the VAO must be unbound before
    // anything else touches this binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBindVertexArray(0);
    return mesh;
}

// Frees the GL objects but leaves their names in the struct, so the caller must drop the mesh
// afterwards.
void deleteMesh(gl::Mesh& mesh) {
    glDeleteVertexArrays(1, &mesh.vao);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteBuffers(1, &mesh.indexBuffer);
}

// A white blob fading out from the centre: particles without a texture, and the flare glow.
std::vector<uint8_t> glowPixels(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            // Distances are measured from the centre to the pixel's middle, with 1 at the edge of
            // the square. Halfway out the fade is 0.5, squared to an alpha of 0.25. The corners
            // lie further than 1 away, and the clamp keeps them at zero.
            float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[(static_cast<size_t>(y) * size + x) * 4 + 3] = gl::toByte(fade * fade);
        }
    }
    return px;
}

} // namespace

GlRenderer::GlRenderer(GlApi api, const std::string& fontPath)
    : Renderer(fontPath), state_(std::make_unique<gl::State>()) {
    state_->api = api;
}

// Set-up can fail, which a constructor cannot report by return value. On failure the half-built
// renderer is destroyed here, and GL ignores names that are still 0 when they are deleted.
std::unique_ptr<GlRenderer> GlRenderer::create(GlApi api, const std::string& fontPath) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(api, fontPath));
    if (!r->init()) return nullptr;
    return r;
}

// Runs once, from create(). Recipes only describe programs; programId compiles them when asked. A
// failure stops here before the buffers and textures are made.
bool GlRenderer::init() {
    gl::State& s = *state_;
    // Only what the first frame may need is built now: the UI, and the plain lit variant, so that a driver
    // that cannot take the mesh shaders says so at start. The rest is built when first used, or ahead by
    // the warm-up. Texture units are fixed: 0 for the surface texture, 1 for the shadow map.
    s.depth.recipe = {"shadow", shaders::kDepthVertex, shaders::kDepthFragment, ""};
    s.depthWorld.recipe = {"shadow (batched)", shaders::kDepthVertex, shaders::kDepthFragment,
                           shaders::meshDefines(shaders::kWorldSpace)};
    s.sky.recipe = {"sky", shaders::kSkyVertex, shaders::kSkyFragment, ""};
    s.ui.recipe = {"ui", shaders::kUiVertex, shaders::kUiFragment, ""};
    s.particle.recipe = {"particle", shaders::kParticleVertex, shaders::kParticleFragment, ""};
    if (!gl::programId(s, s.ui) || !gl::useMeshProgram(s, 0)) return false;
    glUseProgram(0);

    // Created before any mesh can be, since newMesh records this buffer's name in every mesh VAO.
    glGenBuffers(1, &s.instanceBuffer);

    glGenVertexArrays(1, &s.worldVao);
    glGenBuffers(1, &s.worldBuffer);
    glGenBuffers(1, &s.passIndexBuffer);
    glBindVertexArray(s.worldVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.worldBuffer);
    setVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.passIndexBuffer);
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    s.white = gl::makeTexture(1, 1, white, {false, true, false});
    // The UI atlas starts with an opaque white 4 × 4 block in its corner; fonts are placed beside it. Cleared
    // by the driver rather than uploaded from a 16 MB buffer of zeros: that upload was a good part of the
    // time to the first frame.
    s.uiAtlas = gl::makeTexture(s.uiAtlasSide, s.uiAtlasSide, nullptr, {true, false, false});
    // Storage made from null pixels has undefined contents, so the atlas is attached to a
    // temporary framebuffer and cleared to transparent. This has to precede the white block, which
    // the clear would erase.
    GLuint clearing = 0;
    glGenFramebuffers(1, &clearing);
    glBindFramebuffer(GL_FRAMEBUFFER, clearing);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.uiAtlas, 0);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &clearing);
    const std::vector<uint8_t> block(4 * 4 * 4, 255);
    glBindTexture(GL_TEXTURE_2D, s.uiAtlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    // The middle of the white block, two texels in from each side. With an atlas side of 2048 this
    // is 2 / 2048, about 0.001. Filtering there mixes only white texels, so plain UI shapes can
    // share the atlas with text.
    s.whiteUv = Vec2(2.0f / s.uiAtlasSide);
    // The first shelf starts right of the block, so that glyphs are not packed over it.
    s.shelfX = 4;
    s.shelfHeight = 4;
    std::vector<uint8_t> glow = glowPixels(64);
    s.glow = gl::makeTexture(64, 64, glow.data(), {true, false, false});

    glGenVertexArrays(1, &s.particleVao);
    glGenBuffers(1, &s.particleCorners);
    glGenBuffers(1, &s.particleBuffer);
    glBindVertexArray(s.particleVao);
    // Two triangles making a unit square around the origin. Both run clockwise with y pointing up,
    // which agrees with the front face that render() sets.
    const float corners[12] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, -0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, s.particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer);
    // Per-particle slots. They are enabled and set to advance once per instance, but have no
    // pointers yet; those must be set before the VAO is drawn with.
    for (GLuint slot = 4; slot <= 6; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribDivisor(slot, 1);
    }
    glBindVertexArray(0);

    // The sky dome: directions only, rings close enough for a smooth gradient.
    MeshData dome = makeSphere(1, 24, 16);
    glGenVertexArrays(1, &s.skyVao);
    glGenBuffers(1, &s.skyVertices);
    glGenBuffers(1, &s.skyIndices);
    glBindVertexArray(s.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.skyVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.vertices.size() * sizeof(Vec3)),
                 dome.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.skyIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome.triangles.size() * sizeof(uint32_t)),
                 dome.triangles.data(), GL_STATIC_DRAW);
    s.skyIndexCount = static_cast<GLsizei>(dome.triangles.size());
    glBindVertexArray(0);

    glGenVertexArrays(1, &s.uiVao);
    glGenBuffers(1, &s.uiBuffer);
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(gl::UiVertex), nullptr);
    // Slot 1 is left off, as a UI vertex has no normal. Colour and texture coordinates keep slots
    // 2 and 3.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(gl::UiVertex),
                          reinterpret_cast<const void*>(offsetof(gl::UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(gl::UiVertex),
                          reinterpret_cast<const void*>(offsetof(gl::UiVertex, u)));
    glBindVertexArray(0);

    // No flushes between draws, on a software rasteriser either: a flush every 2,000 triangles (to let
    // Mesa's llvmpipe start drawing while the rest is set up) made the windowed level-1 frame slower on 15
    // cores (median frame 1.57× in four interleaved pairs, three of them slower) and on 2 (taskset, two
    // rasteriser threads: 1.15× in five pairs, four slower), on a heavily loaded 15-core desktop, Dec 2026.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString returns null on failure, and a std::string must not be built from null. An empty
    // name matches none of the software rasterisers below.
    std::string rendererName = name ? name : "";
    s.software = rendererName.find("llvmpipe") != std::string::npos ||
                 rendererName.find("softpipe") != std::string::npos ||
                 rendererName.find("SwiftShader") != std::string::npos;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At least 1, so that a driver reporting 0 or failing the query still leaves a valid range for
    // setMultisample to clamp to.
    s.maxSamples = std::max(1, static_cast<int>(maxSamples));
    // Multisampling on a software rasteriser costs far more than the 2 ms a frame it may have.
    s.samples = s.software ? 1 : std::min(4, s.maxSamples);

    setShadowMapSize(s.shadowSize);
    gl::queueWarmUp(s);
    // The error check stands first so that pending errors are logged even when the shadow
    // framebuffer is missing. Either one makes create() return null.
    return gl::checkErrors(s, "renderer set-up") && s.shadowFramebuffer != 0;
}

// Replaces the shadow map and its framebuffer, so it can be called again at any time between
// frames. Sizes are held to 256 to 8192: asking for 100 gives 256.
void GlRenderer::setShadowMapSize(int size) {
    gl::State& s = *state_;
    size = std::clamp(size, 256, 8192);
    if (s.shadowMap) glDeleteTextures(1, &s.shadowMap);
    if (s.shadowFramebuffer) glDeleteFramebuffers(1, &s.shadowFramebuffer);
    s.shadowSize = size;
    glGenTextures(1, &s.shadowMap);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a depth comparison instead of the depth itself. With
    // linear filtering, GL may blend neighbouring results, which softens shadow edges. The shader
    // has to read this texture through a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadowMap, 0);
    // The framebuffer has depth only. Without turning off colour drawing and reading, some GL
    // versions call it incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::error("shadow map framebuffer is incomplete on this driver; drawing without shadows");
        glDeleteFramebuffers(1, &s.shadowFramebuffer);
        // Zero marks that there is no shadow target, and init() tests for it.
        s.shadowFramebuffer = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// Clearing the struct matters as much as freeing the objects: fitTarget takes a non-zero
// framebuffer of matching size as ready to use.
void freeTarget(gl::State::Target& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    GLuint buffers[] = {t.color, t.depth};
    glDeleteRenderbuffers(2, buffers);
    t = {};
}

// A colour (and, for the scene, depth) target of this size and sample count; false when the driver will
// not take it, which leaves the target empty.
bool fitTarget(gl::State::Target& t, int width, int height, int samples, bool depth) {
    // The usual path, with nothing to allocate. Depth is not part of the comparison, so one target
    // must be asked for with the same depth flag each time: the scene with it, the resolve target
    // without.
    if (t.framebuffer && t.width == width && t.height == height && t.samples == samples) return true;
    freeTarget(t);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    // GL takes 0 here to mean ordinary storage without multisampling. Colour and depth get the
    // same sample count, as a framebuffer mixing them would be incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8,
                                         width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        freeTarget(t);
        return false;
    }
    // Recorded only on success, since freeTarget has reset these fields and a refused size must
    // not look like a match next time.
    t.width = width, t.height = height, t.samples = samples;
    return true;
}

// Where this frame's cameras draw: the window itself, or the scene target (and its resolve target when
// multisampled). Falls back to the window, with one line, when the driver refuses the targets.
bool prepareSceneTarget(gl::State& s, int width, int height) {
    bool scaled = s.targetWidth != width || s.targetHeight != height;
    if (!scaled && s.samples <= 1) return false;
    bool ok = fitTarget(s.scene, s.targetWidth, s.targetHeight, s.samples, true);
    if (ok && s.samples > 1) ok = fitTarget(s.resolve, s.targetWidth, s.targetHeight, 1, false);
    if (ok) return true;
    log::errorf("the driver refuses a {} × {} view target with {} samples; drawing at full size without "
                "multisampling",
                s.targetWidth, s.targetHeight, s.samples);
    freeTarget(s.scene);
    freeTarget(s.resolve);
    gl::freeWarmObjects(s);
    s.samples = 1;
    // Set to 1 rather than 0, because 0 means automatic and could pick a smaller target again.
    // With one sample and full scale, the next frames return at the top instead of repeating the
    // refused request.
    s.renderScale = 1;
    s.targetWidth = width;
    s.targetHeight = height;
    return false;
}

// The drawn view into the window: multisamples resolved at their own size, then scaled with filtering.
void presentSceneTarget(gl::State& s, int width, int height) {
    GLuint from = s.scene.framebuffer;
    // Done in two steps because a blit from a multisampled framebuffer cannot also change the
    // size. The first keeps the size and merges the samples; the second scales the result.
    if (s.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scene.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolve.framebuffer);
        glBlitFramebuffer(0, 0, s.targetWidth, s.targetHeight, 0, 0, s.targetWidth, s.targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = s.resolve.framebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool same = s.targetWidth == width && s.targetHeight == height;
    glBlitFramebuffer(0, 0, s.targetWidth, s.targetHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace

// Takes effect at the next render(). Zero, negative, infinite and NaN values select the automatic
// scale, stored as 0; others are held to the range, so 0.1 becomes 0.25 and 2 becomes 1.
void GlRenderer::setRenderScale(float scale) {
    state_->renderScale = std::isfinite(scale) && scale > 0 ? std::clamp(scale, 0.25f, 1.0f) : 0.0f;
}

// Reports what the last drawn frame really used, after automatic choice, rounding and fallback, so
// it can differ from the value given to setRenderScale.
float GlRenderer::renderScale() const {
    return state_->scaleUsed;
}

// Only stores the count. The next render() finds that the targets no longer match and rebuilds
// them. A driver that refuses them sets the count back to 1.
void GlRenderer::setMultisample(int samples) {
    state_->samples = std::clamp(samples, 1, state_->maxSamples);
}

int GlRenderer::multisample() const {
    return state_->samples;
}

size_t GlRenderer::warmUpLeft() const {
    return state_->warm.queue.size() - state_->warm.next;
}

GlRenderer::~GlRenderer() {
    gl::State& s = *state_;
    freeTarget(s.scene);
    freeTarget(s.resolve);
    gl::freeWarmObjects(s);
    s.meshes.forEach([](gl::Mesh& m) { deleteMesh(m); });
    s.textures.forEach([](gl::Texture& t) { glDeleteTextures(1, &t.id); });
    // Fonts placed in the shared atlas hold its name without owning it. Only those with a texture
    // of their own are freed here; the atlas is freed once, below.
    for (auto& [size, place] : s.fontPlaces)
        if (place.own) glDeleteTextures(1, &place.texture);
    glDeleteTextures(1, &s.uiAtlas);
    for (auto& [features, p] : s.meshPrograms)
        if (p.id) glDeleteProgram(p.id);
    for (gl::Program* p : {&s.depth, &s.depthWorld, &s.sky, &s.ui, &s.particle})
        if (p->id) glDeleteProgram(p->id);
    glDeleteBuffers(1, &s.skyVertices);
    glDeleteBuffers(1, &s.skyIndices);
    glDeleteVertexArrays(1, &s.skyVao);
    GLuint arrays[] = {s.particleVao, s.uiVao, s.worldVao};
    glDeleteVertexArrays(3, arrays);
    GLuint buffers[] = {s.instanceBuffer, s.particleCorners, s.particleBuffer,
                        s.uiBuffer,       s.worldBuffer,     s.passIndexBuffer};
    glDeleteBuffers(6, buffers);
    GLuint textures[] = {s.white, s.glow, s.shadowMap};
    glDeleteTextures(3, textures);
    if (s.shadowFramebuffer) glDeleteFramebuffers(1, &s.shadowFramebuffer);
}

MeshId GlRenderer::createMesh(const MeshData& data) {
    // Checked before any GL object exists, so rejected data leaves nothing to clean up and the
    // caller gets an empty id.
    if (!checkMesh(data, "create")) return {};
    gl::Mesh mesh = newMesh(state_->instanceBuffer);
    uploadMesh(mesh, data);
    return state_->meshes.add<MeshId>(mesh);
}

bool GlRenderer::updateMesh(MeshId id, const MeshData& data) {
    gl::Mesh* mesh = state_->meshes.get(id);
    if (!mesh) {
        log::error("cannot update mesh: the mesh was destroyed; create a new one");
        return false;
    }
    // Rejected data leaves the mesh as it was, still drawable with its old contents.
    if (!checkMesh(data, "update")) return false;
    uploadMesh(*mesh, data);
    return true;
}

void GlRenderer::destroyMesh(MeshId id) {
    // Removal comes first, so the id is already dead when the GL objects go, and destroying the
    // same mesh twice does nothing.
    if (auto mesh = state_->meshes.remove(id)) deleteMesh(*mesh);
}

bool GlRenderer::hasMesh(MeshId id) const {
    return state_->meshes.get(id) != nullptr;
}

Bounds GlRenderer::meshBounds(MeshId id) const {
    const gl::Mesh* mesh = state_->meshes.get(id);
    return mesh ? mesh->bounds : Bounds{};
}

TextureId GlRenderer::createTexture(const Image& image, const TextureSettings& settings) {
    if (!checkImage(image, "create")) return {};
    GLuint id = gl::makeTexture(image.width, image.height, image.rgba.data(), settings);
    return state_->textures.add<TextureId>(gl::Texture{id, image.width, image.height, settings});
}

bool GlRenderer::updateTexture(TextureId id, const Image& image) {
    gl::Texture* t = state_->textures.get(id);
    if (!t) {
        log::error("cannot update texture: the texture was destroyed; create a new one");
        return false;
    }
    if (!checkImage(image, "update")) return false;
    glBindTexture(GL_TEXTURE_2D, t->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The same size overwrites the texels in place. Another size reallocates under the same GL
    // name, so the id, wrapping and filtering stay valid.
    if (image.width == t->width && image.height == t->height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.rgba.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
        t->width = image.width;
        t->height = image.height;
    }
    // The smaller levels still show the old picture, or have the old size, until they are made
    // again from the new base level.
    if (t->settings.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return true;
}

void GlRenderer::destroyTexture(TextureId id) {
    if (auto t = state_->textures.remove(id)) glDeleteTextures(1, &t->id);
}

bool GlRenderer::hasTexture(TextureId id) const {
    return state_->textures.get(id) != nullptr;
}

// Draws one frame, in an order that matters: gather, upload, shadows, cameras, then UI. A frame
// without area is skipped but its size is still recorded, which makes readPixels refuse until
// something is drawn.
void GlRenderer::render(const RenderFrame& frame) {
    gl::State& s = *state_;
    stats_ = {};
    lastWidth_ = frame.width;
    lastHeight_ = frame.height;
    drewView_ = false;
    if (frame.width <= 0 || frame.height <= 0) return;
    glFrontFace(GL_CW);
    // Everything each pass draws is gathered first, so the batched meshes go up in one upload.
    gl::computeSpheres(s, frame);
    gl::fitShadow(s, frame);
    if (s.shadowsOn) gl::gatherShadowCasters(s, frame);
    float scale = s.renderScale > 0 ? s.renderScale : autoRenderScale(frame.width, frame.height);
    // Rounded to whole pixels and never below 1: 1920 × 1080 at 0.75 gives 1440 × 810, while a
    // window 1 pixel wide at 0.25 would round to 0.
    s.targetWidth = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
    s.targetHeight = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
    bool offscreen = prepareSceneTarget(s, frame.width, frame.height);
    // A frame without a world spends its time compiling what the world will need, into the target the
    // world would be drawn into.
    // Never in the first frame: that one is shown as soon as it can be.
    if (frame.cameras.empty() && s.framesDrawn > 0) {
        gl::warmUp(s, offscreen ? s.scene.framebuffer : 0, s.targetWidth, s.targetHeight);
        // Nothing of the world was drawn offscreen, so there is nothing to present. The frame goes
        // on straight into the window, and the next line puts the target size back to match.
        offscreen = false;
    }
    if (!offscreen) s.targetWidth = frame.width, s.targetHeight = frame.height;
    s.scaleUsed = static_cast<float>(s.targetWidth) / static_cast<float>(frame.width);
    drewView_ = !frame.cameras.empty();
    s.cameraLists.resize(frame.cameras.size());
    for (size_t i = 0; i < frame.cameras.size(); ++i) {
        const CameraView& camera = frame.cameras[i];
        gl::PixelViewport vp = gl::pixelViewport(camera, s.targetWidth, s.targetHeight);
        // A viewport without height would divide by zero; any finite aspect will do for it.
        float aspect = vp.h > 0 ? static_cast<float>(vp.w) / vp.h : 1;
        Mat4 viewProj = gl::projectionMatrix(camera, aspect) * gl::viewMatrix(camera);
        gl::gatherCamera(s, frame, camera, viewProj, s.cameraLists[i]);
    }
    // Needs the lists of both the shadow casters and all cameras, so it cannot move above the
    // loop, and it has to run before the passes that draw from the buffer.
    gl::buildWorldBuffer(s, frame);
    gl::renderShadowMap(s, frame, stats_);

    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? s.scene.framebuffer : 0);
    glViewport(0, 0, s.targetWidth, s.targetHeight);
    // Clears obey the scissor test and the write masks, so values left by an earlier pass could
    // keep part of the target from being wiped.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // A first camera that wipes the whole window makes the frame's own clear redundant.
    bool covered = !frame.cameras.empty() &&
                   gl::pixelViewport(frame.cameras[0], s.targetWidth, s.targetHeight).full &&
                   (frame.cameras[0].clearFlags == ClearFlags::Skybox ||
                    frame.cameras[0].clearFlags == ClearFlags::SolidColor);
    // A first camera that covers part of the window, or does not clear colour itself, would
    // otherwise show leftovers. A frame without cameras is cleared here too, giving the UI a black
    // background.
    if (!covered) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.cameras.size(); ++i)
        gl::renderCamera(s, frame, frame.cameras[i], s.cameraLists[i], stats_);
    if (offscreen) presentSceneTarget(s, frame.width, frame.height);
    // Comes after presenting, so the UI is drawn at the window's own resolution however small the
    // view was, and the blit cannot cover it.
    gl::renderUi(s, font_, frame, stats_);
    ++s.framesDrawn;
    gl::checkErrors(s, "frame");
}

// Copies the last frame out of the back buffer, so call it after render() and before the buffers
// are swapped, when the contents become undefined. The output image is assigned only once the read
// has succeeded.
bool GlRenderer::readPixels(Image& out) {
    if (lastWidth_ <= 0 || lastHeight_ <= 0) return false;
    Image raw(lastWidth_, lastHeight_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, lastWidth_, lastHeight_, GL_RGBA, GL_UNSIGNED_BYTE, raw.rgba.data());
    if (!gl::checkErrors(*state_, "reading the frame back")) return false;
    // GL reads bottom row first; pictures are top row first, and opaque.
    out = Image(lastWidth_, lastHeight_);
    size_t row = static_cast<size_t>(lastWidth_) * 4;
    for (int y = 0; y < lastHeight_; ++y)
        std::copy_n(raw.rgba.data() + (lastHeight_ - 1 - y) * row, row, out.rgba.data() + y * row);
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on. Blending may have left any
    // value there, so it is overwritten.
    for (size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return true;
}

} // namespace tg
