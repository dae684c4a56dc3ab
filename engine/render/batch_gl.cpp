// Culling and batching for the GL renderer. llvmpipe (and phone drivers) pay per draw and per instance,
// so small meshes are copied into one world-space buffer each frame and drawn one call per material;
// bigger meshes are drawn instanced, one call per mesh and material.
#include "engine/render/gl_internal.h"
#include "engine/render/shaders.h"

#include <cmath>
#include <cstring>

namespace tg::gl {

namespace {

bool sphereInside(const Planes& planes, const Vec4& sphere) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return false;
    return true;
}

// Material bits that split batches; the low four are shader features.
constexpr uint32_t kDoubleSided = 128;
// Top bit of a batch key. Instanced keys put the mesh index at bit 40 and up, so the two kinds
// stay apart as long as an index fits in 23 bits.
constexpr uint64_t kBatchedBit = 1ull << 63;

// The caller passes `textured` after looking the handle up, so the bit says whether a texture
// really exists, not whether the material names one.
uint32_t materialFlags(const Material& m, bool textured) {
    uint32_t f = 0;
    if (textured) f |= shaders::kTextured;
    if (m.vertexColors) f |= shaders::kVertexColors;
    if (m.unlit) f |= shaders::kUnlit;
    if (m.receiveShadows) f |= shaders::kReceiveShadows;
    if (m.doubleSided) f |= kDoubleSided;
    return f;
}

// Texture slot (+1, 0 = none) and material bits.
uint64_t materialKey(const State& s, const Material& m) {
    // A handle that no longer resolves counts as untextured, which matches the white texture
    // drawList binds in that case.
    bool textured = s.textures.get(m.texture) != nullptr;
    uint64_t texture = textured ? m.texture.index + 1 : 0;
    // Flags take bits 0 to 7 and the texture bits 8 to 31: slot 4 gives 5 << 8 = 1280 plus the
    // flags. The material colour is left out on purpose, since it travels per vertex or per
    // instance and need not split a batch.
    return ((texture & 0xffffffu) << 8) | materialFlags(m, textured);
}

// Only a mesh that still has its vertices in CPU memory can be copied into the world buffer; one
// without them has to be drawn instanced.
bool batched(const Mesh& mesh) {
    return !mesh.cpuVertices.empty();
}

// Batched meshes leave the mesh out of the key, so different meshes with one material share a
// call. An instanced call draws a single mesh, so there the index has to split the batch.
uint64_t colourBatch(const State& s, const MeshDraw& d, const Mesh& mesh) {
    uint64_t material = materialKey(s, d.material);
    return batched(mesh) ? kBatchedBit | material : (static_cast<uint64_t>(d.mesh.index) << 40) | material;
}

// Marks a draw whose vertices some pass will read. buildWorldBuffer transforms only marked draws,
// so all gathering must come before it.
void want(State& s, uint32_t draw, const Mesh& mesh) {
    if (batched(mesh)) s.wanted[draw] = 1;
}

Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Whether a caster's shadow can land in the view: the sphere swept along the light must not lie wholly
// outside any view plane it moves away from. Behind and beside the camera most casters fail this.
bool shadowReachesView(const State& s, const Vec4& sphere) {
    for (const Vec4& p : s.shadowViewPlanes) {
        float distance = glm::dot(Vec3(p), Vec3(sphere)) + p.w;
        // Both conditions are needed. A caster 5 units outside a plane with radius 1 is kept if
        // the light carries it inwards (positive dot product); at zero it slides along the plane
        // and never gets in.
        if (distance < -sphere.w && glm::dot(Vec3(p), s.shadowDirection) <= 0) return false;
    }
    return true;
}

// Measured to the sphere's nearest point: at distance 110 with radius 15 and a limit of 100, the
// near side is at 95 and the draw stays.
bool beyondFog(const PassCull& pass, const Vec4& sphere) {
    return glm::distance(Vec3(sphere), pass.eye) - sphere.w > pass.fogLimit;
}

bool passSees(const State& s, const PassCull& pass, const Vec4& sphere) {
    if (!sphereInside(pass.planes, sphere) || beyondFog(pass, sphere)) return false;
    return !pass.shadow || shadowReachesView(s, sphere);
}

// Turned about y alone and scaled the same every way: slopes stay as they are.
bool keepsSlopes(const Mat4& model) {
    // The columns are the images of the x, y and z axes. x and z must stay level, y must stay
    // upright, and all three must have the same length. The tolerance is relative, so a large
    // model is not refused for rounding.
    const Vec3 x(model[0]), y(model[1]), z(model[2]);
    float scale = glm::length(y), tolerance = 1e-4f * scale;
    return std::abs(x.y) <= tolerance && std::abs(z.y) <= tolerance && std::abs(y.x) <= tolerance &&
           std::abs(y.z) <= tolerance && std::abs(glm::length(x) - scale) <= tolerance &&
           std::abs(glm::length(z) - scale) <= tolerance;
}

// A bounding sphere must still enclose the mesh under uneven scale: scales of 1, 3 and 2 turn a
// radius of 2 into 6.
float largestScale(const Mat4& model) {
    return std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

// One instance of a big mesh, piece by piece: the pieces the pass sees, neighbours merged into one call.
// The instance slots must already point at this instance.
void drawChunks(State& s, const Mesh& mesh, const Mat4& model, const PassCull& pass, RenderStats& stats) {
    float scale = largestScale(model);
    // A half-open range. It starts empty, so the first flush draws nothing when the first visible
    // piece begins further into the index buffer.
    size_t begin = 0, end = 0; // the indices waiting to be drawn
    auto flush = [&] {
        if (end == begin) return;
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(begin * sizeof(uint32_t)), 1);
        stats.trianglesDrawn += static_cast<int>((end - begin) / 3);
        ++stats.drawCalls;
    };
    for (const MeshChunk& chunk : mesh.chunks) {
        Vec4 sphere(Vec3(model * Vec4(chunk.center, 1)), chunk.radius * scale);
        if (!passSees(s, pass, sphere)) continue;
        // Pieces 0 to 300 and 300 to 600 join into one call. If the next visible one starts at
        // 900, the waiting range is drawn first and a new one begins there.
        if (chunk.firstIndex != end) {
            flush();
            begin = chunk.firstIndex;
        }
        end = chunk.firstIndex + chunk.indexCount;
    }
    // The last range has no following piece to push it out.
    flush();
}

} // namespace

// A point is in view when -w <= x, y, z <= w in clip space, so each plane is the matrix's fourth
// row plus or minus one of the others. glm indexes by column first, hence m[column][i] to collect
// a row. Normals point into the view.
Planes frustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Planes p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Dividing all four components by the normal's length turns the plane equation into a distance
    // in world units, which the sphere tests compare with radii.
    for (Vec4& plane : p)
        plane /= glm::length(Vec3(plane));
    return p;
}

// Must run first in a frame: both gathering functions and buildWorldBuffer look spheres up by draw
// index, and the marks from the last frame are cleared here.
void computeSpheres(State& s, const RenderFrame& frame) {
    size_t n = frame.meshes.size();
    s.spheres.resize(n);
    s.wanted.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const MeshDraw& d = frame.meshes[i];
        const Mesh* mesh = s.meshes.get(d.mesh);
        if (!mesh || mesh->indexCount == 0) {
            // A negative radius marks a draw with nothing to show. Later steps test for it before
            // they dereference the mesh, so that check has to stay ahead of the lookup.
            s.spheres[i] = Vec4(0, 0, 0, -1);
            continue;
        }
        Vec3 center = Vec3(d.model * Vec4(mesh->sphereCenter, 1));
        s.spheres[i] = Vec4(center, mesh->sphereRadius * largestScale(d.model));
    }
}

// Needs the spheres and this frame's shadow matrix, direction and view planes in place.
void gatherShadowCasters(State& s, const RenderFrame& frame) {
    s.shadowCull = {};
    s.shadowCull.planes = frustumPlanes(s.shadowViewProj);
    s.shadowCull.shadow = true;
    s.shadowList.clear();
    // The sun's steepness, rise over run: a ground rising slower along every line stays under its rays.
    const Vec3& sun = s.shadowDirection;
    float across = glm::length(Vec2(sun.x, sun.z));
    // A sun direction of (0.6, -0.8, 0) gives 0.8 / 0.6, about 1.33, so a ground with slope 1 is
    // skipped. A sun straight overhead would divide by zero and counts as infinitely steep.
    float sunSlope = across > 0 ? -sun.y / across : std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        if (s.spheres[i].w < 0 || !d.material.castShadows || d.material.transparent) continue;
        // Such a ground cannot shadow itself, but only if the model matrix leaves its slope
        // unchanged. A negative groundSlope turns this shortcut off.
        if (d.material.groundSlope >= 0 && sunSlope > d.material.groundSlope && keepsSlopes(d.model))
            continue;
        if (!passSees(s, s.shadowCull, s.spheres[i])) continue;
        const Mesh& mesh = *s.meshes.get(d.mesh);
        // Depth needs no material, so all batched casters fall into one batch and the others are
        // split by mesh alone.
        uint64_t batch = batched(mesh) ? kBatchedBit : d.mesh.index;
        s.shadowList.push_back({batch, batch, 0, i});
        want(s, i, mesh);
    }
    // drawList joins only neighbours with equal batch keys, so equal keys have to be brought
    // together.
    std::sort(s.shadowList.begin(), s.shadowList.end());
}

void gatherCamera(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj,
                  CameraList& list) {
    list.cull = {};
    list.cull.planes = frustumPlanes(viewProj);
    list.cull.eye = camera.position;
    // Only over the sky: another camera's picture or a plain colour behind would show through the gap.
    if (frame.fog.enabled && camera.clearFlags == ClearFlags::Skybox)
        list.cull.fogLimit = std::max(frame.fog.end, frame.fog.start + 1e-3f);
    list.opaque.clear();
    list.transparent.clear();
    for (uint32_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        // The layer range is checked before the shift, because shifting a 32-bit value by a
        // negative amount or by 32 and more is undefined.
        if (s.spheres[i].w < 0 || d.layer < 0 || d.layer > 31 || !(camera.cullingMask & (1u << d.layer)))
            continue;
        if (!passSees(s, list.cull, s.spheres[i])) continue;
        const Mesh& mesh = *s.meshes.get(d.mesh);
        float distance = glm::distance(Vec3(s.spheres[i]), camera.position);
        uint64_t batch = colourBatch(s, d, mesh);
        // Wholly outside the shadow's reach, a receiver needs no compare at all: the variant without it.
        if (!s.shadowsOn || !sphereInside(s.shadowViewPlanes, s.spheres[i]))
            batch &= ~uint64_t{shaders::kReceiveShadows};
        if (d.material.transparent) {
            uint32_t bits;
            std::memcpy(&bits, &distance, sizeof bits); // positive floats sort like their bits
            // Inverting the bits puts the farthest draw first, as blending needs. Batches then
            // form only where neighbours in that order happen to share a key.
            list.transparent.push_back({~static_cast<uint64_t>(bits), batch, distance, i});
        } else {
            list.opaque.push_back({batch, batch, distance, i});
        }
        want(s, i, mesh);
    }
    std::sort(list.opaque.begin(), list.opaque.end());
    std::sort(list.transparent.begin(), list.transparent.end());
}

namespace {

// One draw's vertices into the world: position by the model matrix, normal by its cofactor (the inverse
// transpose up to scale), the material colour baked into the vertex colour.
void transformInto(const MeshDraw& d, const Mesh& mesh, GpuVertex* out) {
    const Mat4& m = d.model;
    glm::mat3 basis(m);
    // Under uneven scale the plain matrix would tilt normals: a scale of (2, 1, 1) needs factors
    // (1, 2, 2) before normalizing. Cross products give these without dividing by a determinant
    // that may be zero.
    glm::mat3 cofactor(glm::cross(basis[1], basis[2]), glm::cross(basis[2], basis[0]),
                       glm::cross(basis[0], basis[1]));
    const Color& c = d.material.color;
    const uint8_t tint[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    const bool vertexColors = d.material.vertexColors;
    for (const GpuVertex& v : mesh.cpuVertices) {
        GpuVertex& w = *out++;
        const float x = v.position[0], y = v.position[1], z = v.position[2];
        w.position[0] = m[0][0] * x + m[1][0] * y + m[2][0] * z + m[3][0];
        w.position[1] = m[0][1] * x + m[1][1] * y + m[2][1] * z + m[3][1];
        w.position[2] = m[0][2] * x + m[1][2] * y + m[2][2] * z + m[3][2];
        Vec3 n = cofactor * Vec3(v.normal[0], v.normal[1], v.normal[2]);
        float lengthSquared = glm::dot(n, n);
        // A zero normal, from the mesh or from a flattened model, stays zero instead of becoming
        // NaN.
        if (lengthSquared > 0) n *= 1.0f / std::sqrt(lengthSquared);
        w.normal[0] = n.x, w.normal[1] = n.y, w.normal[2] = n.z;
        // Adding 127 rounds to nearest: 200 * 200 = 40000 gives 157, where plain division would
        // give 156.
        for (int k = 0; k < 4; ++k)
            w.color[k] = vertexColors ? static_cast<uint8_t>((v.color[k] * tint[k] + 127) / 255) : tint[k];
        w.uv[0] = v.uv[0], w.uv[1] = v.uv[1];
    }
}

} // namespace

// Runs after gathering and before drawList. The first loop gives every usable batched draw a
// place, seen or not, so a draw going out of sight does not move the ones behind it. The second
// transforms only what is wanted and has changed.
void buildWorldBuffer(State& s, const RenderFrame& frame) {
    size_t n = frame.meshes.size();
    s.worldBase.assign(n, -1);
    s.worldSlots.resize(n);
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        const Mesh* mesh = s.meshes.get(frame.meshes[i].mesh);
        if (!mesh || !batched(*mesh) || s.spheres[i].w < 0) continue;
        s.worldBase[i] = static_cast<int32_t>(total);
        total += mesh->cpuVertices.size();
    }
    // Grows by half again, so 1000 vertices reserve 1500 and a slowly growing scene does not
    // reallocate each frame. Resizing keeps the old contents, which unchanged slots rely on.
    if (total > s.world.size()) s.world.resize(total + total / 2);
    // Starts as an empty range, with begin not below end, so nothing is uploaded if no slot
    // changes.
    size_t dirtyBegin = total, dirtyEnd = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s.worldBase[i] < 0) continue;
        const MeshDraw& d = frame.meshes[i];
        const Mesh& mesh = *s.meshes.get(d.mesh);
        State::WorldSlot& slot = s.worldSlots[i];
        uint32_t count = static_cast<uint32_t>(mesh.cpuVertices.size());
        // Everything that shapes the stored vertices must be compared here. The base counts too: a
        // mesh added earlier in the list shifts all later ones. A new input to transformInto needs
        // a field in the slot as well.
        bool same = slot.mesh == d.mesh && slot.revision == mesh.revision && slot.base == s.worldBase[i] &&
                    slot.count == count && slot.model == d.model && slot.color == d.material.color &&
                    slot.vertexColors == d.material.vertexColors;
        if (same) continue;
        if (!s.wanted[i]) {
            slot.mesh = {}; // out of sight: redone when it is next drawn
            continue;
        }
        transformInto(d, mesh, s.world.data() + s.worldBase[i]);
        slot = {d.mesh,         mesh.revision, d.model, d.material.color, d.material.vertexColors,
                s.worldBase[i], count};
        // One range spans all changes, so unchanged vertices in between are sent again in exchange
        // for a single upload.
        dirtyBegin = std::min(dirtyBegin, static_cast<size_t>(s.worldBase[i]));
        dirtyEnd = std::max(dirtyEnd, static_cast<size_t>(s.worldBase[i]) + count);
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.worldBuffer);
    size_t capacity = s.world.size() * sizeof(GpuVertex);
    // New storage starts without the old contents, so the whole CPU array goes up, not just the
    // changed range.
    if (capacity > s.worldCapacity) {
        s.worldCapacity = capacity;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), s.world.data(), GL_DYNAMIC_DRAW);
    } else if (dirtyBegin < dirtyEnd) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(dirtyBegin * sizeof(GpuVertex)),
                        static_cast<GLsizeiptr>((dirtyEnd - dirtyBegin) * sizeof(GpuVertex)),
                        s.world.data() + dirtyBegin);
    }
}

// Works in two phases: it builds all runs with their indices and instances, uploads each kind
// once, then draws. Batched runs read worldBase and world, so buildWorldBuffer must have run.
// Without `material` only depth programs are used; a null cullFrom keeps back faces.
void drawList(State& s, const RenderFrame& frame, const std::vector<Visible>& list, bool material,
              bool nearFirst, const Vec3* cullFrom, const PassCull& pass, RenderStats& stats) {
    if (list.empty()) return;
    std::vector<Run>& runs = s.runs;
    runs.clear();
    s.instances.clear();
    s.passIndices.clear();
    for (size_t begin = 0; begin < list.size();) {
        size_t end = begin + 1;
        while (end < list.size() && list[end].batch == list[begin].batch)
            ++end;
        Run run{begin, end, list[begin].distance, (list[begin].batch & kBatchedBit) != 0};
        if (run.batched) {
            // For a batched run `first` counts into passIndices; for an instanced one it counts
            // into instances.
            run.first = s.passIndices.size();
            // Back faces of batched meshes are dropped here: their vertices then never reach the driver,
            // which would shade them only to cull the triangles afterwards.
            bool cull = cullFrom && !frame.meshes[list[begin].draw].material.doubleSided;
            for (size_t k = begin; k < end; ++k) {
                uint32_t draw = list[k].draw;
                uint32_t base = static_cast<uint32_t>(s.worldBase[draw]);
                const std::vector<uint32_t>& indices = s.meshes.get(frame.meshes[draw].mesh)->cpuIndices;
                if (!cull) {
                    for (uint32_t index : indices)
                        s.passIndices.push_back(base + index);
                    continue;
                }
                for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                    uint32_t ia = base + indices[t], ib = base + indices[t + 1], ic = base + indices[t + 2];
                    Vec3 a(s.world[ia].position[0], s.world[ia].position[1], s.world[ia].position[2]);
                    Vec3 b(s.world[ib].position[0], s.world[ib].position[1], s.world[ib].position[2]);
                    Vec3 c(s.world[ic].position[0], s.world[ic].position[1], s.world[ic].position[2]);
                    // The cross product is the normal of a counter-clockwise triangle. For
                    // (0,0,0), (1,0,0), (0,1,0) it points along +z: a viewer at z = 5 keeps the
                    // triangle, one at z = -5 drops it. Edge-on gives 0 and is dropped too.
                    if (glm::dot(glm::cross(b - a, c - a), *cullFrom - a) <= 0) continue;
                    s.passIndices.insert(s.passIndices.end(), {ia, ib, ic});
                }
            }
            run.indexCount = s.passIndices.size() - run.first;
        } else {
            run.first = s.instances.size();
            for (size_t k = begin; k < end; ++k) {
                const MeshDraw& d = frame.meshes[list[k].draw];
                s.instances.push_back({d.model, toVec4(d.material.color)});
            }
        }
        runs.push_back(run);
        begin = end;
    }
    if (!s.instances.empty()) uploadInstances(s, s.instances);
    if (!s.passIndices.empty()) {
        glBindVertexArray(s.worldVao); // the index buffer binding belongs to the VAO
        size_t bytes = s.passIndices.size() * sizeof(uint32_t);
        // At least doubles: a capacity of 1000 bytes that must hold 1200 becomes 2000.
        if (bytes > s.passIndexCapacity) s.passIndexCapacity = std::max(bytes, s.passIndexCapacity * 2);
        // Passing null asks for fresh storage, so the driver need not wait for earlier draws still
        // reading the old indices.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.passIndexCapacity), nullptr,
                     GL_STREAM_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.passIndices.data());
    }
    // Near runs first lets the depth test reject what they hide. Reordering is possible because
    // each run carries its own offsets, but it would undo the far-to-near order of a transparent
    // list.
    if (nearFirst)
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });

    // A value no real flag set equals, so the first run always selects a program and a culling
    // state.
    uint32_t lastFlags = ~0u;
    for (const Run& run : runs) {
        const MeshDraw& first = frame.meshes[list[run.begin].draw];
        if (material) {
            const Texture* t = s.textures.get(first.material.texture);
            // The receiving bit as gathering left it (off beyond the shadow's reach).
            uint32_t flags = materialFlags(first.material, t != nullptr);
            if (!(list[run.begin].batch & shaders::kReceiveShadows))
                flags &= ~static_cast<uint32_t>(shaders::kReceiveShadows);
            // Batched vertices are in the world and carry their colour.
            if (run.batched) flags |= shaders::kVertexColors | shaders::kWorldSpace;
            if (flags != lastFlags) {
                // The mask keeps the bits below kDoubleSided; that one only steers face culling
                // and is no shader feature.
                uint32_t features = (flags & (kDoubleSided - 1)) | s.passFeatures;
                if (features & shaders::kUnlit)
                    features &= ~(shaders::kReceiveShadows | shaders::kLocalLights);
                // Without a program the run is skipped and lastFlags stays as it was, so the next
                // run does not assume its state was set.
                if (!useMeshProgram(s, features)) continue;
                if (flags & kDoubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                lastFlags = flags;
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t ? t->id : s.white);
        }
        if (!material) {
            GLuint depth = programId(s, run.batched ? s.depthWorld : s.depth);
            if (!depth) continue;
            glUseProgram(depth);
        }
        if (run.batched) {
            glBindVertexArray(s.worldVao);
            // White tint from the attribute's constant value (its array is off).
            glVertexAttrib4f(shaders::kInstanceColor, 1, 1, 1, 1);
            // GL takes the offset in bytes: index 300 starts at byte 1200.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(run.first * sizeof(uint32_t)));
            stats.trianglesDrawn += static_cast<int>(run.indexCount / 3);
        } else {
            const Mesh* mesh = s.meshes.get(first.mesh);
            glBindVertexArray(mesh->vao);
            if (!mesh->chunks.empty()) {
                // Each instance sees different pieces, so they are drawn one by one. drawChunks
                // counts its own calls, hence the `continue` past the counter below.
                for (size_t k = run.begin; k < run.end; ++k) {
                    pointInstances(s, run.first + (k - run.begin));
                    drawChunks(s, *mesh, frame.meshes[list[k].draw].model, pass, stats);
                }
                continue;
            }
            pointInstances(s, run.first);
            GLsizei count = static_cast<GLsizei>(run.end - run.begin);
            glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
            // 300 indices and 4 instances count as 400 triangles.
            stats.trianglesDrawn += mesh->indexCount / 3 * count;
        }
        ++stats.drawCalls;
    }
    // An index buffer bound later would otherwise attach itself to the last mesh's VAO.
    glBindVertexArray(0);
}

} // namespace tg::gl
