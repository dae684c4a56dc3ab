// The 3D passes of the GL renderer: culling, the sun's shadow map, and each camera's opaque meshes, sky,
// transparent meshes and particles. Lens flares and the UI are in ui_gl.cpp.
#include "engine/render/gl_internal.h"
#include "engine/render/shaders.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tg::gl {

namespace {

using Planes = std::array<Vec4, 6>;

Planes frustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Planes p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& plane : p)
        plane /= glm::length(Vec3(plane));
    return p;
}

bool sphereInside(const Planes& planes, const Vec4& sphere) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), Vec3(sphere)) + p.w < -sphere.w) return false;
    return true;
}

// Material bits that split batches; the low bits match the shader's uFlags.
constexpr uint32_t kDoubleSided = 16;

uint32_t materialFlags(const Material& m, bool textured) {
    uint32_t f = 0;
    if (textured) f |= shaders::kTextured;
    if (m.vertexColors) f |= shaders::kVertexColors;
    if (m.unlit) f |= shaders::kUnlit;
    if (m.receiveShadows) f |= shaders::kReceiveShadows;
    if (m.doubleSided) f |= kDoubleSided;
    return f;
}

// Batch key: mesh slot, texture slot (+1, 0 = none) and material bits.
uint64_t batchKey(const State& s, const MeshDraw& d) {
    bool textured = s.textures.get(d.material.texture) != nullptr;
    uint64_t texture = textured ? d.material.texture.index + 1 : 0;
    return (static_cast<uint64_t>(d.mesh.index) << 40) | ((texture & 0xffffffu) << 8) |
           materialFlags(d.material, textured);
}

Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Draws a sorted list as instanced runs of the same mesh (and material). nearFirst orders the runs by
// their nearest member, so the depth test rejects hidden pixels before they are shaded.
void drawBatches(State& s, const RenderFrame& frame, const std::vector<Visible>& list, bool useMaterial,
                 bool nearFirst, RenderStats& stats) {
    s.instances.clear();
    for (const Visible& v : list) {
        const MeshDraw& d = frame.meshes[v.draw];
        s.instances.push_back({d.model, toVec4(d.material.color)});
    }
    uploadInstances(s, s.instances);
    std::vector<Run>& runs = s.runs;
    runs.clear();
    for (size_t begin = 0; begin < list.size();) {
        const MeshDraw& first = frame.meshes[list[begin].draw];
        uint64_t key = useMaterial ? batchKey(s, first) : first.mesh.index;
        size_t end = begin + 1;
        while (end < list.size()) {
            const MeshDraw& d = frame.meshes[list[end].draw];
            if ((useMaterial ? batchKey(s, d) : d.mesh.index) != key) break;
            ++end;
        }
        runs.push_back({begin, end, list[begin].distance});
        begin = end;
    }
    if (nearFirst)
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.nearest < b.nearest; });
    uint32_t lastFlags = ~0u;
    for (const Run& run : runs) {
        const MeshDraw& first = frame.meshes[list[run.begin].draw];
        const Mesh* mesh = s.meshes.get(first.mesh);
        if (useMaterial) {
            const Texture* t = s.textures.get(first.material.texture);
            uint32_t flags = materialFlags(first.material, t != nullptr);
            if (!s.shadowsOn) flags &= ~static_cast<uint32_t>(shaders::kReceiveShadows);
            if (flags != lastFlags) {
                glUniform1i(s.mesh.at("uFlags"), static_cast<GLint>(flags & 15u));
                if (flags & kDoubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                lastFlags = flags;
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, t ? t->id : s.white);
        }
        glBindVertexArray(mesh->vao);
        pointInstances(s, run.begin);
        GLsizei count = static_cast<GLsizei>(run.end - run.begin);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats.drawCalls;
        stats.trianglesDrawn += mesh->indexCount / 3 * count;
    }
    glBindVertexArray(0);
}

struct Viewport {
    int x, y, w, h;
    bool full;
};

Viewport pixelViewport(const CameraView& c, int width, int height) {
    int x = static_cast<int>(std::lround(std::clamp(c.viewport.x, 0.0f, 1.0f) * width));
    int y = static_cast<int>(std::lround(std::clamp(c.viewport.y, 0.0f, 1.0f) * height));
    int w = static_cast<int>(std::lround(std::clamp(c.viewport.z, 0.0f, 1.0f) * width));
    int h = static_cast<int>(std::lround(std::clamp(c.viewport.w, 0.0f, 1.0f) * height));
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    return {x, y, w, h, x == 0 && y == 0 && w == width && h == height};
}

void setLightUniforms(State& s, const RenderFrame& frame, const CameraView& camera) {
    Program& p = s.mesh;
    glUniform3fv(p.at("uCameraPosition"), 1, glm::value_ptr(camera.position));
    glUniform3f(p.at("uAmbient"), frame.ambient.r, frame.ambient.g, frame.ambient.b);
    const DirectionalLight& sun = frame.sun;
    Vec3 towardsSun = glm::length(sun.direction) > 0 ? -glm::normalize(sun.direction) : Vec3(0, 1, 0);
    glUniform3fv(p.at("uSunDirection"), 1, glm::value_ptr(towardsSun));
    float k = sun.enabled ? sun.intensity : 0;
    glUniform3f(p.at("uSunColor"), sun.color.r * k, sun.color.g * k, sun.color.b * k);
    glUniform1f(p.at("uShadowStrength"), s.shadowsOn ? std::clamp(sun.shadowStrength, 0.0f, 1.0f) : 0.0f);
    glUniform2f(p.at("uShadowTexel"), 1.0f / s.shadowSize, 1.0f / s.shadowSize);
    glUniformMatrix4fv(p.at("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(s.shadowMatrix));

    // The nearest lights win when there are more than the shader takes.
    std::vector<const LocalLight*> lights;
    for (const LocalLight& l : frame.lights)
        if (l.intensity > 0 && l.range > 0) lights.push_back(&l);
    auto reach = [&](const LocalLight* l) { return glm::distance(l->position, camera.position) - l->range; };
    if (lights.size() > shaders::kMaxLocalLights) {
        std::partial_sort(lights.begin(), lights.begin() + shaders::kMaxLocalLights, lights.end(),
                          [&](auto* a, auto* b) { return reach(a) < reach(b); });
        lights.resize(shaders::kMaxLocalLights);
    }
    Vec4 position[shaders::kMaxLocalLights], color[shaders::kMaxLocalLights], spot[shaders::kMaxLocalLights];
    for (size_t i = 0; i < lights.size(); ++i) {
        const LocalLight& l = *lights[i];
        position[i] = Vec4(l.position, l.range);
        color[i] = Vec4(l.color.r, l.color.g, l.color.b, 1) * l.intensity;
        Vec3 dir = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : Vec3(0, 0, 1);
        float cosHalf = l.type == LightType::Spot ? std::cos(l.spotAngleDegrees * 0.5f * kDeg2Rad) : -2.0f;
        spot[i] = Vec4(dir, cosHalf);
    }
    GLsizei n = static_cast<GLsizei>(lights.size());
    glUniform1i(p.at("uLightCount"), n);
    if (n) {
        glUniform4fv(p.at("uLightPosition"), n, glm::value_ptr(position[0]));
        glUniform4fv(p.at("uLightColor"), n, glm::value_ptr(color[0]));
        glUniform4fv(p.at("uLightSpot"), n, glm::value_ptr(spot[0]));
    }
    const Fog& fog = frame.fog;
    glUniform4f(p.at("uFogColor"), fog.color.r, fog.color.g, fog.color.b, fog.enabled ? 1.0f : 0.0f);
    glUniform2f(p.at("uFogRange"), fog.start, fog.end);
}

void drawSky(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj) {
    glUseProgram(s.sky.id);
    Mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(s.sky.at("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(s.sky.at("uCameraPosition"), 1, glm::value_ptr(camera.position));
    glUniform3f(s.sky.at("uTop"), frame.sky.top.r, frame.sky.top.g, frame.sky.top.b);
    glUniform3f(s.sky.at("uHorizon"), frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b);
    glUniform3f(s.sky.at("uBottom"), frame.sky.bottom.r, frame.sky.bottom.g, frame.sky.bottom.b);
    // Drawn after the opaque meshes at the far plane, so only uncovered pixels pay for it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(s.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthFunc(GL_LESS);
}

struct ParticleInstance {
    Vec4 centerSize;
    Vec4 color;
    float rotation;
};

void drawParticles(State& s, const RenderFrame& frame, const Mat4& view, const Mat4& projection,
                   RenderStats& stats) {
    if (frame.particles.empty()) return;
    glUseProgram(s.particle.id);
    glUniformMatrix4fv(s.particle.at("uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(s.particle.at("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBindVertexArray(s.particleVao);
    std::vector<std::pair<float, const Particle*>> order;
    std::vector<ParticleInstance> instances;
    for (const ParticleBatch& batch : frame.particles) {
        if (batch.particles.empty()) continue;
        order.clear();
        for (const Particle& p : batch.particles) {
            float depth = (view * Vec4(p.position, 1)).z; // more negative is farther
            order.emplace_back(depth, &p);
        }
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        instances.clear();
        for (auto& [depth, p] : order)
            instances.push_back(
                {Vec4(p->position, p->size), toVec4(p->color), p->rotationDegrees * kDeg2Rad});
        size_t bytes = instances.size() * sizeof(ParticleInstance);
        glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer);
        if (bytes > s.particleCapacity) s.particleCapacity = std::max(bytes, s.particleCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.particleCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
        const GLsizei stride = sizeof(ParticleInstance);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ParticleInstance, color)));
        glVertexAttribPointer(6, 1, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(ParticleInstance, rotation)));
        const Texture* t = s.textures.get(batch.texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t ? t->id : s.glow);
        if (batch.additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(instances.size()));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

} // namespace

Mat4 viewMatrix(const CameraView& camera) {
    Mat4 inversePose = glm::mat4_cast(glm::conjugate(glm::normalize(camera.rotation))) *
                       glm::translate(Mat4(1), -camera.position);
    // The world is left-handed (z forward); GL's eye space looks down −z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * inversePose;
}

Mat4 projectionMatrix(const CameraView& camera, float aspect) {
    float nearClip = std::max(camera.nearClip, 1e-4f);
    float farClip = std::max(camera.farClip, nearClip * 1.001f);
    float fov = std::clamp(camera.fovDegrees, 1.0f, 179.0f) * kDeg2Rad;
    return glm::perspective(fov, std::max(aspect, 1e-4f), nearClip, farClip);
}

void computeSpheres(State& s, const RenderFrame& frame) {
    s.spheres.resize(frame.meshes.size());
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        const Mesh* mesh = s.meshes.get(d.mesh);
        if (!mesh || mesh->indexCount == 0) {
            s.spheres[i] = Vec4(0, 0, 0, -1);
            continue;
        }
        Vec3 center = Vec3(d.model * Vec4(mesh->sphereCenter, 1));
        float scale = std::max(
            {glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])), glm::length(Vec3(d.model[2]))});
        s.spheres[i] = Vec4(center, mesh->sphereRadius * scale);
    }
}

void renderShadowMap(State& s, const RenderFrame& frame, RenderStats& stats) {
    const DirectionalLight& sun = frame.sun;
    s.shadowsOn = sun.enabled && sun.shadows && s.shadowFramebuffer && !frame.cameras.empty() &&
                  glm::length(sun.direction) > 0 && sun.shadowDistance > 0;
    if (!s.shadowsOn) return;
    const CameraView& camera = frame.cameras.front();
    Viewport vp = pixelViewport(camera, frame.width, frame.height);
    float aspect = vp.h > 0 ? static_cast<float>(vp.w) / vp.h : 1;

    // A sphere around the first shadowDistance metres of the view; the map covers its square.
    float depth = std::min(sun.shadowDistance, camera.farClip);
    float halfY = std::tan(std::clamp(camera.fovDegrees, 1.0f, 179.0f) * 0.5f * kDeg2Rad) * depth;
    float halfX = halfY * aspect;
    float along = std::min(depth, (depth * depth + halfX * halfX + halfY * halfY) / (2 * depth));
    Vec3 forward = glm::normalize(camera.rotation) * Vec3(0, 0, 1);
    Vec3 center = camera.position + forward * along;
    float radius =
        std::max(along, std::sqrt(halfX * halfX + halfY * halfY + (depth - along) * (depth - along)));

    Vec3 dir = glm::normalize(sun.direction);
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 lightView = glm::lookAt(center - dir * (2 * radius), center, up);
    Mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 4 * radius);
    // Snap to whole texels so the shadow edges do not crawl as the camera moves.
    Vec4 origin = lightProjection * lightView * Vec4(0, 0, 0, 1);
    float half = s.shadowSize * 0.5f;
    Vec2 texel(origin.x * half, origin.y * half);
    Vec2 offset = (glm::round(texel) - texel) / half;
    lightProjection[3][0] += offset.x;
    lightProjection[3][1] += offset.y;
    Mat4 lightViewProj = lightProjection * lightView;
    Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    s.shadowMatrix = bias * lightViewProj;

    Planes planes = frustumPlanes(lightViewProj);
    s.visible.clear();
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        if (s.spheres[i].w < 0 || !d.material.castShadows || d.material.transparent) continue;
        if (!sphereInside(planes, s.spheres[i])) continue;
        s.visible.push_back({d.mesh.index, 0, static_cast<uint32_t>(i)});
    }
    std::sort(s.visible.begin(), s.visible.end(),
              [](const Visible& a, const Visible& b) { return a.key < b.key; });
    stats.shadowCasters = static_cast<int>(s.visible.size());

    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both faces cast: thin cards and open meshes shadow too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 4.0f);
    glUseProgram(s.depth.id);
    glUniformMatrix4fv(s.depth.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
    drawBatches(s, frame, s.visible, false, false, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // How far one shadow texel reaches in the world, for the lookup's push along the normal.
    s.shadowTexelWorld = 2 * radius / s.shadowSize;
}

void renderCamera(State& s, const RenderFrame& frame, const CameraView& camera, RenderStats& stats) {
    Viewport vp = pixelViewport(camera, frame.width, frame.height);
    if (vp.w <= 0 || vp.h <= 0) return;
    glViewport(vp.x, vp.y, vp.w, vp.h);
    if (vp.full) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp.x, vp.y, vp.w, vp.h);
    }
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    case ClearFlags::Skybox:
        glClearColor(frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::SolidColor:
        glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::Nothing:
        break;
    }

    Mat4 view = viewMatrix(camera);
    Mat4 projection = projectionMatrix(camera, static_cast<float>(vp.w) / vp.h);
    Mat4 viewProj = projection * view;
    Planes planes = frustumPlanes(viewProj);

    std::vector<Visible> transparent;
    s.visible.clear();
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshDraw& d = frame.meshes[i];
        if (s.spheres[i].w < 0 || d.layer < 0 || d.layer > 31 || !(camera.cullingMask & (1u << d.layer)))
            continue;
        if (!sphereInside(planes, s.spheres[i])) continue;
        float distance = glm::distance(Vec3(s.spheres[i]), camera.position);
        if (d.material.transparent) {
            uint32_t bits;
            std::memcpy(&bits, &distance, sizeof bits); // positive floats sort like their bits
            transparent.push_back({~static_cast<uint64_t>(bits), distance, static_cast<uint32_t>(i)});
        } else {
            s.visible.push_back({batchKey(s, d), distance, static_cast<uint32_t>(i)});
        }
    }
    stats.meshesDrawn += static_cast<int>(s.visible.size() + transparent.size());
    std::sort(s.visible.begin(), s.visible.end());
    std::sort(transparent.begin(), transparent.end());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glUseProgram(s.mesh.id);
    glUniformMatrix4fv(s.mesh.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(s.mesh.at("uShadowNormalOffset"), s.shadowsOn ? 1.5f * s.shadowTexelWorld : 0.0f);
    setLightUniforms(s, frame, camera);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    drawBatches(s, frame, s.visible, true, true, stats);

    if (camera.clearFlags == ClearFlags::Skybox) drawSky(s, frame, camera, viewProj);

    if (!transparent.empty()) {
        glUseProgram(s.mesh.id);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawBatches(s, frame, transparent, true, false, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    drawParticles(s, frame, view, projection, stats);
    glDisable(GL_CULL_FACE);
    renderFlares(s, frame, camera, viewProj, vp.x, vp.y, vp.w, vp.h, stats);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace tg::gl
