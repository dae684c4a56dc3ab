/*
 * Components enter and leave plain pointer lists here, and buildWorld walks those lists to fill a
 * RenderFrame, which draw tops with the UI and the ads before handing it to the renderer. Normally
 * render does all this at once; with a NullRenderer and no screenshot pending it only marks the
 * frame as owed, and a later read, screenshot, mesh release or removal collects it. Three flags
 * track that debt: frameStale_ (a frame is owed), afterRenderPoint_ (the next frame has not begun)
 * and worldKept_ (the world part is already in frame_). Each remove must therefore call keepFrame
 * before it touches its list.
 */
#include "engine/render/render_service.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads_service.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <optional>

namespace tg {

namespace {

// Shapes without a case become a box, None included, so buildWorld sorts None out before calling.
BuiltinMesh builtinFor(MeshShape shape) {
    switch (shape) {
    case MeshShape::Sphere:
        return BuiltinMesh::Sphere;
    case MeshShape::Cylinder:
        return BuiltinMesh::Cylinder;
    case MeshShape::Capsule:
        return BuiltinMesh::Capsule;
    case MeshShape::Plane:
        return BuiltinMesh::Plane;
    case MeshShape::Quad:
        return BuiltinMesh::Quad;
    default:
        return BuiltinMesh::Box;
    }
}

// Erasing in place keeps the others in enabling order, which decides the sun and the settings in
// force. An item that is not listed is ignored.
template <typename T> void drop(std::vector<T*>& list, T& item) {
    auto found = std::find(list.begin(), list.end(), &item);
    if (found != list.end()) list.erase(found);
}

} // namespace

// The cast reads the member, not the parameter, which is empty after the move. This relies on
// renderer_ being declared before drawsOnDemand_.
RenderService::RenderService(std::unique_ptr<Renderer> renderer)
    : renderer_(std::move(renderer)),
      drawsOnDemand_(dynamic_cast<NullRenderer*>(renderer_.get()) != nullptr) {}

// The runtime ends its objects before its services, so every runtime mesh has been released by now.
RenderService::~RenderService() = default;

void RenderService::setFrameSize(int width, int height) {
    frameWidth_ = std::max(1, width);
    frameHeight_ = std::max(1, height);
}

void RenderService::remove(Camera& c) {
    keepFrame();
    drop(cameras_, c);
}
void RenderService::add(MeshRenderer& m) {
    // compactMeshes matches by address, so a mesh pushed while its address is still marked as
    // leaving would be erased along with its old entry.
    if (leavingMeshes_.count(&m)) compactMeshes(); // the same one back, or a new one where it was
    meshes_.push_back(&m);
}
void RenderService::remove(MeshRenderer& m) {
    keepFrame();
    // The pointer stays in meshes_ and may soon dangle, so compactMeshes has to run before
    // anything follows the pointers in that list.
    leavingMeshes_.insert(&m);
}
void RenderService::compactMeshes() {
    if (leavingMeshes_.empty()) return;
    // Only addresses are compared here; the objects behind them may be gone already.
    std::erase_if(meshes_, [&](const MeshRenderer* m) { return leavingMeshes_.count(m) > 0; });
    leavingMeshes_.clear();
}
void RenderService::remove(Light& l) {
    keepFrame();
    drop(lights_, l);
}
void RenderService::remove(ParticleSystem& p) {
    keepFrame();
    drop(particleSystems_, p);
}
void RenderService::remove(RenderSettings& s) {
    keepFrame();
    drop(settings_, s);
}
void RenderService::remove(LensFlareSource& f) {
    keepFrame();
    drop(flares_, f);
}

void RenderService::releaseMesh(MeshId id) {
    // The renderer is handed the owed frame while the mesh is still there to be counted.
    if (frameStale_ && afterRenderPoint_) draw();
    // If the component was removed first, keepFrame has kept a world that still names this mesh,
    // and the draw above uses it. That draw also clears frameStale_, so further releases come
    // straight here.
    renderer_->destroyMesh(id);
}

TextureId RenderService::texture(const MaterialTexture& name) {
    if (name.empty()) return {};
    auto found = textures_.find(name.name);
    if (found != textures_.end()) return found->second;
    TextureId id;
    Image image = makeMaterialTexture(name.name);
    if (!image.empty()) id = renderer_->createTexture(image, {true, true, true});
    textures_.emplace(name.name, id); // a miss is remembered too, so it is not made again every frame
    return id;
}

MeshId RenderService::meshFor(MeshRenderer& m) {
    if (m.dirty_) {
        // Cleared before the upload, so refused data is not tried again every frame, only once the
        // mesh is marked dirty again.
        m.dirty_ = false;
        // An id is only meaningful to the renderer that gave it out, so a mesh uploaded by another
        // service gets a new one here.
        if (m.uploadedBy_ == this && renderer_->hasMesh(m.meshId_)) {
            renderer_->updateMesh(m.meshId_, m.data_); // bad data: an error line, the old mesh stays
        } else {
            m.meshId_ = renderer_->createMesh(m.data_);
            m.uploadedBy_ = m.meshId_.valid() ? this : nullptr;
        }
    }
    // A mesh emptied of triangles yields no id and is left out of the frame, whatever the renderer
    // still holds for it.
    return m.data_.triangles.empty() ? MeshId{} : m.meshId_;
}

// More than a read: on the way it uploads changed runtime meshes, makes missing textures and
// compacts the mesh list.
void RenderService::buildWorld(RenderFrame& frame) {
    static const RenderFrame defaults;
    frame.clearLists();
    frame.width = frameWidth_;
    frame.height = frameHeight_;

    sortedCameras_.assign(cameras_.begin(), cameras_.end());
    // Sorts a copy, so cameras_ keeps its enabling order. Cameras A, B, C with depths 1, 0, 1 come
    // out as B, A, C.
    std::stable_sort(sortedCameras_.begin(), sortedCameras_.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* c : sortedCameras_)
        frame.cameras.push_back(c->view());

    // The frame is reused, so without this reset it would keep the values of a RenderSettings that
    // has since been disabled.
    frame.ambient = defaults.ambient;
    frame.fog = defaults.fog;
    frame.sky = defaults.sky;
    frame.sun = defaults.sun;
    if (!settings_.empty()) {
        const RenderSettings& s = *settings_.front();
        frame.ambient = s.ambientLight;
        frame.fog = {s.fog, s.fogColor, s.fogStartDistance, s.fogEndDistance};
        frame.sky = {s.skyTopColor, s.skyHorizonColor, s.skyBottomColor};
        frame.sun.shadowDistance = s.shadowDistance;
    }

    const Light* sun = nullptr;
    frame.sun.enabled = false;
    for (const Light* l : lights_) {
        const GameObject& o = l->gameObject();
        if (l->lightType == LightKind::Directional) {
            if (sun) continue; // one sun; further directional lights are not drawn
            sun = l;
            frame.sun.enabled = true;
            frame.sun.direction = o.forward();
            frame.sun.color = l->color;
            frame.sun.intensity = l->intensity;
            frame.sun.shadows = l->shadows;
            frame.sun.shadowStrength = l->shadowStrength;
            continue;
        }
        LocalLight& local = frame.lights.emplace_back();
        local.type = l->lightType == LightKind::Spot ? LightType::Spot : LightType::Point;
        local.position = o.position();
        local.direction = o.forward();
        local.color = l->color;
        local.intensity = l->intensity;
        local.range = l->range;
        local.spotAngleDegrees = l->spotAngle;
    }

    // Most meshes are built-in shapes: ask the renderer for each shape once a frame, not once a mesh.
    std::optional<MeshId> shapes[static_cast<size_t>(MeshShape::Quad) + 1];
    compactMeshes();
    for (MeshRenderer* m : meshes_) {
        MeshId id;
        if (m->runtime_) {
            id = meshFor(*m);
        } else if (m->mesh != MeshShape::None) {
            // The array has Quad + 1 slots, so Quad must stay the highest MeshShape value.
            std::optional<MeshId>& shape = shapes[static_cast<size_t>(m->mesh)];
            if (!shape) shape = renderer_->builtinMesh(builtinFor(m->mesh));
            id = *shape;
        }
        // Catches shape None, runtime meshes without triangles and refused uploads.
        if (!id.valid()) continue;
        MeshDraw& d = frame.meshes.emplace_back();
        d.mesh = id;
        d.material = m->material();
        d.material.texture = texture(m->texture);
        d.model = m->gameObject().localToWorld();
        d.layer = m->gameObject().layer;
    }

    for (const LensFlareSource* f : flares_) {
        if (f->brightness <= 0) continue;
        tg::LensFlare& glow = frame.flares.emplace_back();
        glow.brightness = f->brightness;
        glow.color = f->color;
        // True only for a flare on the very object of the light chosen as the sun; one on a
        // further directional light counts as an ordinary flare at its position.
        glow.atSun = sun && &sun->gameObject() == &f->gameObject();
        glow.position = f->gameObject().position();
    }

    for (ParticleSystem* p : particleSystems_) {
        if (p->particles().empty()) continue;
        ParticleBatch& batch = frame.particles.emplace_back();
        batch.texture = texture(p->texture);
        batch.additive = p->additive;
        batch.particles.reserve(p->particles().size());
        for (const ParticleSystem::State& s : p->particles()) {
            Particle& out = batch.particles.emplace_back();
            out.position = s.position;
            out.size = s.size;
            out.color = s.color;
            // Fades linearly with age: an alpha of 0.8 at age 1.5 of a lifetime of 2 goes out as
            // 0.8 × 0.25 = 0.2.
            out.color.a *= 1 - s.age / s.lifetime;
        }
    }
}

void RenderService::appendAds(RenderFrame& frame) {
    if (!ads_) return;
    for (const AdOverlayItem& item : ads_->overlay().items) {
        if (const AdBox* box = std::get_if<AdBox>(&item)) {
            UiRect& r = frame.addRect();
            r.x = box->rect.x;
            r.y = box->rect.y;
            r.width = box->rect.width;
            r.height = box->rect.height;
            r.color = box->color;
        } else if (const AdLabel* label = std::get_if<AdLabel>(&item)) {
            UiText& t = frame.addText();
            t.text = label->text;
            t.x = label->rect.x;
            t.y = label->rect.y;
            t.width = label->rect.width;
            t.height = label->rect.height;
            t.fontSize = label->fontSize;
            t.color = label->color;
            t.horizontal = HorizontalAlign::Center;
            t.vertical = VerticalAlign::Middle;
        }
    }
}

void RenderService::draw() {
    if (!worldKept_) buildWorld(frame_);
    // A kept world serves one draw; the next one has to collect afresh.
    worldKept_ = false;
    if (ui_) ui_->collect(frame_);
    appendAds(frame_);
    renderer_->render(frame_);
    frameStale_ = false;
}

void RenderService::render(Runtime& runtime) {
    float dt = runtime.deltaTime();
    for (ParticleSystem* p : particleSystems_)
        p->simulate(dt);
    drawn_ = true;
    afterRenderPoint_ = true;
    // Drops a world kept for the previous render point that nobody looked at.
    worldKept_ = false;
    // A pending screenshot needs a real frame now, so it overrides drawing on demand.
    if (drawsOnDemand_ && !capture_.pending()) {
        // Meshes still go to the renderer as they change, so its handles and sizes stay as they would be.
        compactMeshes();
        for (MeshRenderer* m : meshes_)
            if (m->runtime_ && m->dirty_) meshFor(*m);
        frameStale_ = true;
        return;
    }
    draw();
    capture_.afterRender(*renderer_);
}

void RenderService::keepFrame() {
    // Something drawn at the last render point is going (destroyed at the end of that frame, or hidden
    // between frames) while that frame can still be read: collect the world while it is all there. The UI
    // and the renderer wait until the frame is looked at, which a headless run mostly never does.
    if (frameStale_ && afterRenderPoint_ && !worldKept_) {
        buildWorld(frame_);
        // Later removals at the same point now cost nothing: fifty coins going together build the
        // world once.
        worldKept_ = true;
    }
}

void RenderService::beginFrame(Runtime&, float) {
    // From here on components change for the new frame, so removals no longer preserve the old
    // one.
    afterRenderPoint_ = false;
}

const RenderFrame& RenderService::lastFrame() {
    // The reference returned is to frame_ itself, so the next draw or kept world overwrites what
    // the caller sees.
    if (frameStale_) draw();
    return frame_;
}

bool RenderService::saveScreenshot(const std::string& path) {
    if (!drawn_) {
        log::warningf("screenshot {} not written: nothing has been drawn yet", path);
        return false;
    }
    // A collected frame is rendered again as it stands, because pixels can only be read between a
    // render and the window's swap.
    if (frameStale_)
        draw();
    else
        renderer_->render(frame_);
    return tg::saveScreenshot(*renderer_, path);
}

} // namespace tg
