// The 3D passes of the GL renderer: the sun's shadow map, and each camera's opaque meshes, sky, transparent
// meshes and particles (culling and batching are in batch_gl.cpp). Lens flares and the UI are in ui_gl.cpp.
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

Vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// The pass's camera, sun, shadow, lights and fog, kept for whichever mesh variants the pass binds.
void preparePass(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj) {
    MeshUniforms& u = s.pass;
    // A new serial makes every mesh program's uniforms stale: useMeshProgram compares it with the
    // serial the program last saw and sends the whole block again on its first use in this pass.
    ++s.passSerial;
    u.viewProj = viewProj;
    u.cameraPosition = camera.position;
    u.ambient = Vec3(frame.ambient.r, frame.ambient.g, frame.ambient.b);
    const DirectionalLight& sun = frame.sun;
    // The shader wants the direction towards the sun, so the light's own direction is negated.
    // Normalising a zero vector would give NaN, so a zero direction falls back to straight up.
    u.sunDirection = glm::length(sun.direction) > 0 ? -glm::normalize(sun.direction) : Vec3(0, 1, 0);
    // A disabled sun only turns its colour to zero: the same shader variants run, and ambient and
    // local lights are what is left.
    float k = sun.enabled ? sun.intensity : 0;
    u.sunColor = Vec3(sun.color.r, sun.color.g, sun.color.b) * k;
    // At strength 0 the shader's mix returns full light whatever the map holds, so an old shadow
    // map does no harm while shadows are off.
    u.shadowStrength = s.shadowsOn ? std::clamp(sun.shadowStrength, 0.0f, 1.0f) : 0.0f;
    u.shadowMatrix = s.shadowMatrix;
    // One and a half texels in world units. A fit of radius 50 on a 2048 map has texels of 100 /
    // 2048 = 0.049, so the push is about 0.073.
    u.shadowNormalOffset = s.shadowsOn ? 1.5f * s.shadowTexelWorld : 0.0f;
    u.shadowTexel = Vec2(1.0f / static_cast<float>(s.shadowSize));

    // The nearest lights win when there are more than the shader takes.
    std::vector<const LocalLight*> lights;
    for (const LocalLight& l : frame.lights)
        if (l.intensity > 0 && l.range > 0) lights.push_back(&l);
    // Distance to the edge of the light's range, negative when the camera is inside it. A light 30
    // away with range 25 scores 5 and beats one 10 away with range 2, which scores 8. The choice
    // is made anew for each camera.
    auto reach = [&](const LocalLight* l) { return glm::distance(l->position, camera.position) - l->range; };
    if (lights.size() > shaders::kMaxLocalLights) {
        std::partial_sort(lights.begin(), lights.begin() + shaders::kMaxLocalLights, lights.end(),
                          [&](auto* a, auto* b) { return reach(a) < reach(b); });
        lights.resize(shaders::kMaxLocalLights);
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        const LocalLight& l = *lights[i];
        u.lightPosition[i] = Vec4(l.position, l.range);
        u.lightColor[i] = Vec4(l.color.r, l.color.g, l.color.b, 1) * l.intensity;
        Vec3 dir = glm::length(l.direction) > 0 ? glm::normalize(l.direction) : Vec3(0, 0, 1);
        // Lights other than spots get -2, below any cosine. The shader's cone then ramps from -2
        // to -1.4, which every direction has passed, so its factor is 1 all round. A 60 degree
        // spot gets cos 30 = 0.866.
        float cosHalf = l.type == LightType::Spot ? std::cos(l.spotAngleDegrees * 0.5f * kDeg2Rad) : -2.0f;
        u.lightSpot[i] = Vec4(dir, cosHalf);
    }
    u.lightCount = static_cast<int>(lights.size());
    u.fogColor = Vec3(frame.fog.color.r, frame.fog.color.g, frame.fog.color.b);
    u.fogRange = Vec2(frame.fog.start, frame.fog.end);
    // These feature bits depend on the pass and not on a mesh. Without fog or lights the variants
    // leave out that code, so the values stored above for them are not read.
    s.passFeatures =
        (frame.fog.enabled ? shaders::kFog : 0u) | (u.lightCount > 0 ? shaders::kLocalLights : 0u);
}

void drawSky(State& s, const RenderFrame& frame, const CameraView& camera, const Mat4& viewProj) {
    if (!programId(s, s.sky)) return;
    glUseProgram(s.sky.id);
    glUniformMatrix4fv(s.sky.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(s.sky.at("uCameraPosition"), 1, glm::value_ptr(camera.position));
    // Halfway between the clip planes, so near 0.1 and far 1000 give 500.05. The vertex shader
    // replaces the depth and the dome is centred on the camera, so the radius cancels out of the
    // screen position as long as it is above zero.
    glUniform1f(s.sky.at("uRadius"), (std::max(camera.nearClip, 1e-4f) + camera.farClip) * 0.5f);
    glUniform3f(s.sky.at("uTop"), frame.sky.top.r, frame.sky.top.g, frame.sky.top.b);
    glUniform3f(s.sky.at("uHorizon"), frame.sky.horizon.r, frame.sky.horizon.g, frame.sky.horizon.b);
    glUniform3f(s.sky.at("uBottom"), frame.sky.bottom.r, frame.sky.bottom.g, frame.sky.bottom.b);
    // Drawn after the opaque meshes at the far plane, so only uncovered pixels pay for it.
    glDepthFunc(GL_LEQUAL);
    // The sky must not leave depth behind for the transparent meshes and particles that follow.
    // Culling goes off because the camera looks at the dome from inside.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(s.skyVao);
    glDrawElements(GL_TRIANGLES, s.skyIndexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // GL_LEQUAL was needed because the shader's 0.99999 becomes window depth 0.999995, which a
    // 16-bit depth buffer rounds to the cleared 1.0; GL_LESS would reject it. The passes after
    // this one expect GL_LESS and depth writes again.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

// One instance as it lies in the vertex buffer. The attribute pointers in drawParticles take their
// offsets and stride from this struct, so a changed field needs a matching change there and in
// kParticleVertex.
struct ParticleInstance {
    Vec4 centerSize;
    Vec4 color;
    float rotation;
};

void drawParticles(State& s, const RenderFrame& frame, const Mat4& view, const Mat4& projection,
                   RenderStats& stats) {
    if (frame.particles.empty() || !programId(s, s.particle)) return;
    glUseProgram(s.particle.id);
    glUniformMatrix4fv(s.particle.at("uView"), 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(s.particle.at("uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    glDisable(GL_CULL_FACE);
    // Particles are still tested against the depth of the scene but do not write their own, or the
    // transparent corners of one square would cut holes in the next.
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
        // Ascending z puts the farthest first, -20 before -5, as blending needs. Only particles of
        // one batch are sorted against each other; the batches themselves are drawn in the order
        // the frame lists them.
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        instances.clear();
        for (auto& [depth, p] : order)
            instances.push_back(
                {Vec4(p->position, p->size), toVec4(p->color), p->rotationDegrees * kDeg2Rad});
        size_t bytes = instances.size() * sizeof(ParticleInstance);
        glBindBuffer(GL_ARRAY_BUFFER, s.particleBuffer);
        // Growth at least doubles: with a capacity of 4000 bytes, a need of 4500 gives 8000 and a
        // need of 9000 gives 9000. It never shrinks.
        if (bytes > s.particleCapacity) s.particleCapacity = std::max(bytes, s.particleCapacity * 2);
        // Allocating fresh storage for each batch lets the driver keep the old contents for draws
        // still in flight, so the upload need not wait for them.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.particleCapacity), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
        const GLsizei stride = sizeof(ParticleInstance);
        // A pointer call records the buffer bound at that moment, so the particle buffer must be
        // bound first. Slots 4, 5 and 6 are the instance inputs of kParticleVertex.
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

// Turns the camera's 0 to 1 rectangle into pixels. The result can be empty, which renderCamera
// checks for; full tells it that no scissor is needed.
PixelViewport pixelViewport(const CameraView& c, int width, int height) {
    int x = static_cast<int>(std::lround(std::clamp(c.viewport.x, 0.0f, 1.0f) * width));
    int y = static_cast<int>(std::lround(std::clamp(c.viewport.y, 0.0f, 1.0f) * height));
    int w = static_cast<int>(std::lround(std::clamp(c.viewport.z, 0.0f, 1.0f) * width));
    int h = static_cast<int>(std::lround(std::clamp(c.viewport.w, 0.0f, 1.0f) * height));
    // Rounding both start and size can overshoot by a pixel. At width 1001, a right half starts at
    // 501 and is 501 wide, so it is cut to 500; a left half ends at 501, leaving neither gap nor
    // overlap.
    w = std::min(w, width - x);
    h = std::min(h, height - y);
    return {x, y, w, h, x == 0 && y == 0 && w == width && h == height};
}

Mat4 viewMatrix(const CameraView& camera) {
    // The inverse of a rigid pose: undo the translation, then the rotation. The conjugate is the
    // inverse only for a unit quaternion, hence the normalise.
    Mat4 inversePose = glm::mat4_cast(glm::conjugate(glm::normalize(camera.rotation))) *
                       glm::translate(Mat4(1), -camera.position);
    // The world is left-handed (z forward); GL's eye space looks down −z.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * inversePose;
}

// Every input is clamped so that the matrix stays finite: equal clip planes, a zero aspect or a
// field of view of 0 or 180 degrees would divide by zero or blow up. Near 0 and far 0 become
// 0.0001 and 0.0001001.
Mat4 projectionMatrix(const CameraView& camera, float aspect) {
    float nearClip = std::max(camera.nearClip, 1e-4f);
    float farClip = std::max(camera.farClip, nearClip * 1.001f);
    float fov = std::clamp(camera.fovDegrees, 1.0f, 179.0f) * kDeg2Rad;
    return glm::perspective(fov, std::max(aspect, 1e-4f), nearClip, farClip);
}

// Places the sun's orthographic view around what the first camera sees and stores the matrices for
// the pass. It must run before renderShadowMap and renderCamera, which read them. Every other
// camera shares this fit.
void fitShadow(State& s, const RenderFrame& frame) {
    const DirectionalLight& sun = frame.sun;
    // These tests also guard the code below, which takes the first camera and normalises the
    // direction. When one fails the matrices keep their former values, so shadowsOn has to be
    // checked before they are used.
    s.shadowsOn = sun.enabled && sun.shadows && s.shadowFramebuffer && !frame.cameras.empty() &&
                  glm::length(sun.direction) > 0 && sun.shadowDistance > 0 && sun.shadowStrength > 0;
    if (!s.shadowsOn) return;
    const CameraView& camera = frame.cameras.front();
    PixelViewport vp = pixelViewport(camera, frame.width, frame.height);
    float aspect = vp.h > 0 ? static_cast<float>(vp.w) / vp.h : 1;

    // A sphere around the first shadowDistance metres of the view; the map covers its square.
    float depth = std::min(sun.shadowDistance, camera.farClip);
    float halfY = std::tan(std::clamp(camera.fovDegrees, 1.0f, 179.0f) * 0.5f * kDeg2Rad) * depth;
    float halfX = halfY * aspect;
    // The centre at equal distance from the camera and the far corners, held at the far end for
    // wide views. With depth 10, halfX 4 and halfY 3 it is 125 / 20 = 6.25, and the radius is 6.25
    // both ways. The radius does not depend on where the camera looks, so the texel size stays
    // steady as it turns.
    float along = std::min(depth, (depth * depth + halfX * halfX + halfY * halfY) / (2 * depth));
    Vec3 forward = glm::normalize(camera.rotation) * Vec3(0, 0, 1);
    Vec3 center = camera.position + forward * along;
    float radius =
        std::max(along, std::sqrt(halfX * halfX + halfY * halfY + (depth - along) * (depth - along)));

    Vec3 dir = glm::normalize(sun.direction);
    // lookAt needs an up vector that is not parallel to the view, so a sun within about 8 degrees
    // of vertical uses z.
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 lightView = glm::lookAt(center - dir * (2 * radius), center, up);
    // The eye stands two radii back and the range is four, so the sphere fills depths of one to
    // three radii. The radius in front leaves room for casters between the sun and the view.
    Mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 4 * radius);
    // Snap to whole texels so the shadow edges do not crawl as the camera moves.
    Vec4 origin = lightProjection * lightView * Vec4(0, 0, 0, 1);
    float half = s.shadowSize * 0.5f;
    Vec2 texel(origin.x * half, origin.y * half);
    // The world origin serves as the fixed point. If it falls on texel 102.4, everything shifts by
    // -0.4 texel, divided by half to return to clip units.
    Vec2 offset = (glm::round(texel) - texel) / half;
    lightProjection[3][0] += offset.x;
    lightProjection[3][1] += offset.y;
    s.shadowViewProj = lightProjection * lightView;
    // Maps clip space -1 to 1 onto the 0 to 1 of texture coordinates and depth: scale first, then
    // shift.
    Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    s.shadowMatrix = bias * s.shadowViewProj;
    // How far one shadow texel reaches in the world, for the lookup's push along the normal.
    s.shadowTexelWorld = 2 * radius / s.shadowSize;
    // The planes are those of the first camera's view cut off at the shadow distance, since
    // nothing beyond it receives from this map.
    CameraView shadowed = camera;
    shadowed.farClip = depth;
    s.shadowViewPlanes = frustumPlanes(projectionMatrix(shadowed, aspect) * viewMatrix(shadowed));
    s.shadowDirection = dir;
}

// Draws the caster list into the depth map with the fit from fitShadow. It leaves the shadow
// framebuffer bound, so the cameras' target must be bound before renderCamera, which binds none.
void renderShadowMap(State& s, const RenderFrame& frame, RenderStats& stats) {
    if (!s.shadowsOn) return;
    stats.shadowCasters = static_cast<int>(s.shadowList.size());
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
    glViewport(0, 0, s.shadowSize, s.shadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // glClear obeys the depth mask and the scissor, so both are set before it; otherwise old depth
    // could survive in the map.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both faces cast: thin cards and open meshes shadow too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, more on slopes, so a surface does not shadow
    // itself through rounding.
    glPolygonOffset(1.5f, 4.0f);
    // Both depth programs get the matrix up front, since the list may hold instanced and
    // world-space batches.
    for (Program* p : {&s.depth, &s.depthWorld}) {
        if (!programId(s, *p)) continue;
        glUseProgram(p->id);
        glUniformMatrix4fv(p->at("uViewProj"), 1, GL_FALSE, glm::value_ptr(s.shadowViewProj));
    }
    // drawList adds to the running total, so the difference is the shadow pass's share; the total
    // keeps it too.
    int before = stats.trianglesDrawn;
    drawList(s, frame, s.shadowList, false, false, nullptr, s.shadowCull, stats);
    stats.shadowTriangles = stats.trianglesDrawn - before;
    glDisable(GL_POLYGON_OFFSET_FILL);
    // With the colour mask left off, the cameras' colour clears and draws would write nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Draws one camera's view: clear, opaque meshes, sky, transparent meshes, particles, flares. Each
// blended step needs the finished colour and depth of those before it. An empty viewport returns
// before any GL state changes.
void renderCamera(State& s, const RenderFrame& frame, const CameraView& camera, const CameraList& list,
                  RenderStats& stats) {
    PixelViewport vp = pixelViewport(camera, s.targetWidth, s.targetHeight);
    if (vp.w <= 0 || vp.h <= 0) return;
    glViewport(vp.x, vp.y, vp.w, vp.h);
    // glClear ignores the viewport but obeys the scissor, so without it a small camera would wipe
    // what others drew around it.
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
    stats.meshesDrawn += static_cast<int>(list.opaque.size() + list.transparent.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    // Must come before any drawList of this camera, because useMeshProgram sends what this stores.
    preparePass(s, frame, camera, viewProj);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    drawList(s, frame, list.opaque, true, true, &camera.position, list.cull, stats);

    if (camera.clearFlags == ClearFlags::Skybox) drawSky(s, frame, camera, viewProj);

    if (!list.transparent.empty()) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so the target keeps its coverage: 0.5 over an opaque 1 gives
        // 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawList(s, frame, list.transparent, true, false, &camera.position, list.cull, stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    drawParticles(s, frame, view, projection, stats);
    glDisable(GL_CULL_FACE);
    renderFlares(s, frame, camera, viewProj, vp.x, vp.y, vp.w, vp.h, stats);
    glDisable(GL_SCISSOR_TEST);
}

// Returns the bound program for a set of features, building it on first use, or null if it does
// not build; the caller must then skip the draw.
Program* useMeshProgram(State& s, uint32_t features) {
    auto found = s.meshPrograms.find(features);
    if (found == s.meshPrograms.end()) {
        Program p;
        std::string name = "mesh (" + shaders::meshDefines(features) + ")";
        for (char& c : name)
            if (c == '\n') c = ' ';
        p.id = shaders::buildProgram(s.api, name.c_str(), shaders::kMeshVertex, shaders::kMeshFragment,
                                     shaders::meshDefines(features));
        if (p.id) {
            // Sampler units belong to the program and never change, so they are set once, while it
            // is bound. They match the texture units the passes bind to.
            glUseProgram(p.id);
            glUniform1i(p.at("uTexture"), 0);
            glUniform1i(p.at("uShadowMap"), 1);
        }
        // A failed build is stored as well, with id 0, so it is not compiled and logged again at
        // every draw.
        found = s.meshPrograms.emplace(features, std::move(p)).first;
    }
    Program& p = found->second;
    if (!p.id) return nullptr;
    glUseProgram(p.id);
    // Uniform values stay with a program. One last used in pass 5 is refreshed in pass 7; later
    // draws of pass 7 only bind it.
    if (p.serial != s.passSerial) {
        // Uniforms a variant does not declare read as location -1, which GL ignores.
        const MeshUniforms& u = s.pass;
        p.serial = s.passSerial;
        glUniformMatrix4fv(p.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(u.viewProj));
        glUniformMatrix4fv(p.at("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(u.shadowMatrix));
        glUniform1f(p.at("uShadowNormalOffset"), u.shadowNormalOffset);
        glUniform1f(p.at("uShadowStrength"), u.shadowStrength);
        glUniform2fv(p.at("uShadowTexel"), 1, glm::value_ptr(u.shadowTexel));
        glUniform3fv(p.at("uCameraPosition"), 1, glm::value_ptr(u.cameraPosition));
        glUniform3fv(p.at("uAmbient"), 1, glm::value_ptr(u.ambient));
        glUniform3fv(p.at("uSunDirection"), 1, glm::value_ptr(u.sunDirection));
        glUniform3fv(p.at("uSunColor"), 1, glm::value_ptr(u.sunColor));
        glUniform3fv(p.at("uFogColor"), 1, glm::value_ptr(u.fogColor));
        glUniform2fv(p.at("uFogRange"), 1, glm::value_ptr(u.fogRange));
        glUniform1i(p.at("uLightCount"), u.lightCount);
        // Sends just the filled entries, which lie one after another in the arrays; preparePass
        // keeps the count within the shader's array size.
        if (u.lightCount > 0) {
            glUniform4fv(p.at("uLightPosition"), u.lightCount, glm::value_ptr(u.lightPosition[0]));
            glUniform4fv(p.at("uLightColor"), u.lightCount, glm::value_ptr(u.lightColor[0]));
            glUniform4fv(p.at("uLightSpot"), u.lightCount, glm::value_ptr(u.lightSpot[0]));
        }
    }
    return &p;
}

} // namespace tg::gl
