// Shader warm-up. A software rasteriser compiles a program's machine code on the first draw that uses it
// in a given state, not when it is linked, so a level's first frame would stop for every variant it
// meets. Frames that draw no world (the splash, loading screens, flat menus) instead draw nothing with
// each variant a level is likely to need, one or a few a frame: three vertices at one point, which cover
// no pixel but make the driver compile.
#include "engine/render/gl_internal.h"
#include "engine/render/shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <chrono>

namespace tg::gl {

namespace {

using shaders::kFog, shaders::kLocalLights, shaders::kReceiveShadows, shaders::kTextured, shaders::kUnlit,
    shaders::kVertexColors, shaders::kWorldSpace;

// A frame's warm-up stops taking more once this much of it went by (a compile on a cold cache alone
// takes longer; warm variants come back from the driver's cache in a fraction of it).
constexpr double kFrameBudgetMs = 4;

void pointAt(GLuint vao, GLuint vertices, bool instanced, GLuint instanceBuffer) {
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    const GLsizei stride = sizeof(GpuVertex);
    const GLuint slots[] = {shaders::kPosition, shaders::kNormal, shaders::kColor, shaders::kUv};
    const GLint sizes[] = {3, 3, 4, 2};
    const size_t offsets[] = {offsetof(GpuVertex, position), offsetof(GpuVertex, normal),
                              offsetof(GpuVertex, color), offsetof(GpuVertex, uv)};
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(slots[i]);
        glVertexAttribPointer(slots[i], sizes[i], i == 2 ? GL_UNSIGNED_BYTE : GL_FLOAT, i == 2, stride,
                              reinterpret_cast<const void*>(offsets[i]));
    }
    if (!instanced) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint slot = shaders::kInstanceModel; slot <= shaders::kInstanceColor; ++slot) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>((slot - shaders::kInstanceModel) * sizeof(Vec4)));
        glVertexAttribDivisor(slot, 1);
    }
}

void makeWarmObjects(State& s) {
    if (s.warm.vertices) return;
    const GpuVertex point{};
    const GpuVertex three[3] = {point, point, point};
    const uint32_t indices[3] = {0, 1, 2};
    glGenBuffers(1, &s.warm.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, s.warm.vertices);
    glBufferData(GL_ARRAY_BUFFER, sizeof(three), three, GL_STATIC_DRAW);
    glGenBuffers(1, &s.warm.instance);
    glBindBuffer(GL_ARRAY_BUFFER, s.warm.instance);
    const Instance one{Mat4(1), Vec4(1)};
    glBufferData(GL_ARRAY_BUFFER, sizeof(one), &one, GL_STATIC_DRAW);
    glGenBuffers(1, &s.warm.indices);
    GLuint arrays[2];
    glGenVertexArrays(2, arrays);
    s.warm.worldVao = arrays[0];
    s.warm.meshVao = arrays[1];
    for (GLuint vao : arrays) {
        pointAt(vao, s.warm.vertices, vao == s.warm.meshVao, s.warm.instance);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.warm.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
    // Material textures repeat, filter and have mip levels; the sampler's set-up is part of what compiles.
    const std::vector<uint8_t> grey(4 * 4 * 4, 200);
    s.warm.texture = makeTexture(4, 4, grey.data(), {true, true, true});
}

void drawThree(GLuint vao) {
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
}

} // namespace

void queueWarmUp(State& s) {
    s.warm.queue.clear();
    // What the game's scenes draw with: batched scenery (vertex colours, in the world), plain and textured,
    // lit or unlit, receiving shadows or not, and instanced big meshes; each under fog and local lights or
    // not. Anything else still compiles on first use.
    const uint32_t materials[] = {kVertexColors | kWorldSpace | kReceiveShadows,
                                  kVertexColors | kWorldSpace,
                                  kTextured | kVertexColors | kWorldSpace | kReceiveShadows,
                                  kTextured | kVertexColors | kWorldSpace,
                                  kVertexColors | kWorldSpace | kUnlit,
                                  kVertexColors | kReceiveShadows,
                                  kVertexColors,
                                  kTextured | kVertexColors | kReceiveShadows,
                                  kTextured | kVertexColors};
    s.warm.queue.push_back({WarmItem::Shadow, 0});
    s.warm.queue.push_back({WarmItem::Sky, 0});
    const uint32_t passes[] = {kFog, kFog | kLocalLights, 0u, kLocalLights};
    for (uint32_t pass : passes) {
        for (uint32_t m : materials) {
            uint32_t f = m | pass;
            if (f & kUnlit) f &= ~(kReceiveShadows | kLocalLights);
            bool seen = false;
            for (const WarmItem& w : s.warm.queue)
                seen |= w.kind == WarmItem::Opaque && w.features == f;
            if (!seen) s.warm.queue.push_back({WarmItem::Opaque, f});
        }
        // Skid marks and other see-through scenery.
        s.warm.queue.push_back({WarmItem::Transparent, kVertexColors | kWorldSpace | pass});
        if (pass == kFog) {
            s.warm.queue.push_back({WarmItem::Particles, 0});
            s.warm.queue.push_back({WarmItem::Flares, 0});
        }
    }
    s.warm.next = 0;
}

void warmUp(State& s, GLuint framebuffer, int width, int height) {
    if (s.warm.next >= s.warm.queue.size()) return;
    const auto start = std::chrono::steady_clock::now();
    makeWarmObjects(s);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.warm.texture);
    while (s.warm.next < s.warm.queue.size()) {
        const WarmItem item = s.warm.queue[s.warm.next++];
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        switch (item.kind) {
        case WarmItem::Opaque:
        case WarmItem::Transparent:
            if (item.kind == WarmItem::Transparent) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            if (useMeshProgram(s, item.features))
                drawThree(item.features & kWorldSpace ? s.warm.worldVao : s.warm.meshVao);
            break;
        case WarmItem::Shadow:
            if (!s.shadowFramebuffer) break;
            glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFramebuffer);
            glViewport(0, 0, s.shadowSize, s.shadowSize);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            for (Program* p : {&s.depthWorld, &s.depth}) {
                if (!programId(s, *p)) continue;
                glUseProgram(p->id);
                drawThree(p == &s.depth ? s.warm.meshVao : s.warm.worldVao);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glViewport(0, 0, width, height);
            break;
        case WarmItem::Sky:
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_FALSE);
            if (!programId(s, s.sky)) break;
            glUseProgram(s.sky.id);
            drawThree(s.warm.worldVao);
            break;
        case WarmItem::Particles:
        case WarmItem::Flares:
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            if (!programId(s, item.kind == WarmItem::Particles ? s.particle : s.ui)) break;
            glUseProgram(item.kind == WarmItem::Particles ? s.particle.id : s.ui.id);
            for (bool additive : {false, true}) {
                if (additive)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                drawThree(s.warm.worldVao);
            }
            break;
        }
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >
            kFrameBudgetMs)
            break;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

void freeWarmObjects(State& s) {
    GLuint arrays[] = {s.warm.worldVao, s.warm.meshVao};
    glDeleteVertexArrays(2, arrays);
    GLuint buffers[] = {s.warm.vertices, s.warm.instance, s.warm.indices};
    glDeleteBuffers(3, buffers);
    if (s.warm.texture) glDeleteTextures(1, &s.warm.texture);
    s.warm = {};
}

} // namespace tg::gl
