#pragma once
// Drawing as a runtime service. It holds the renderer (a NullRenderer headless, the GL one windowed) and,
// at the render point of every frame (after the after-frame hooks), moves the particles on in scaled time,
// builds the RenderFrame from the live render components, adds the UI and the ad overlay over it, draws it
// and writes any screenshot asked for.
//
// Wiring (app/ or a test), before the first scene loads so every component finds it:
//   auto& render = runtime.addService(std::make_unique<RenderService>(std::move(renderer)));
//   render.setUi(&ui);           // its widgets draw over the world
//   render.setAds(&ads);         // the stand-in ads draw over the UI
//   render.setFrameSize(w, h);   // the window's drawable size, again on every resize
// The caller swaps the window after Runtime::frame.
//
// What a frame holds: the enabled cameras by depth (ties in the order they were enabled); every live mesh
// renderer that has a mesh; the first enabled directional light as the sun; point and spot lights; lens
// flares; particles; sky, fog and ambient from the first enabled RenderSettings.
#include "engine/core/service.h"
#include "engine/platform/screenshot.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tg {

class AdsService;
class UiService;

class RenderService : public Service {
public:
    explicit RenderService(std::unique_ptr<Renderer> renderer);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    Renderer& renderer() { return *renderer_; }

    // Size of the picture in pixels: the window's drawable size (1280 × 720 until set).
    void setFrameSize(int width, int height);
    int frameWidth() const { return frameWidth_; }
    int frameHeight() const { return frameHeight_; }

    // The UI drawn over the world, and the ads over the UI; nullptr leaves them out.
    void setUi(UiService* ui) { ui_ = ui; }
    void setAds(AdsService* ads) { ads_ = ads; }

    // A PNG of the next frame drawn, written right after it is drawn.
    void requestScreenshot(const std::string& path) { capture_.request(path); }
    // Draws the last frame again and writes it now (a run that ends after its last swap); false and a
    // warning line when nothing was drawn yet or the file cannot be written.
    bool saveScreenshot(const std::string& path);

    // The frame drawn last (tests read it). Trap: with a renderer that shows nothing (NullRenderer) the frame
    // is collected when first read, or when a render component goes between the render point and the next
    // frame; other changes made in between (a UI widget destroyed at the end of the frame) show in it, and a
    // read in the middle of the next frame sees that frame's state so far.
    const RenderFrame& lastFrame();
    // Fills frame with the world as the live components show it now (no UI, no ads, particles as they are).
    void buildWorld(RenderFrame& frame);

    // The renderer's texture for a name; empty for "". Made on first use and kept.
    TextureId texture(const MaterialTexture& name);

    // Service hooks: particles, frame, UI, ads, draw, screenshots; the start of the next frame.
    void render(Runtime& runtime) override;
    void beginFrame(Runtime& runtime, float realDt) override;

    // --- Called by the components as they enable and disable ---

    void add(Camera& c) { cameras_.push_back(&c); }
    void remove(Camera& c);
    void add(MeshRenderer& m);
    void remove(MeshRenderer& m);
    void add(Light& l) { lights_.push_back(&l); }
    void remove(Light& l);
    void add(ParticleSystem& p) { particleSystems_.push_back(&p); }
    void remove(ParticleSystem& p);
    void add(RenderSettings& s) { settings_.push_back(&s); }
    void remove(RenderSettings& s);
    void add(LensFlareSource& f) { flares_.push_back(&f); }
    void remove(LensFlareSource& f);
    // Frees the renderer's mesh of a runtime mesh that goes.
    void releaseMesh(MeshId id);

private:
    MeshId meshFor(MeshRenderer& m);
    void appendAds(RenderFrame& frame);
    // Collects the world, the UI and the ads into frame_ and hands it to the renderer.
    void draw();
    // Collects a frame still owed from the last render point, before a component leaves the lists.
    void keepFrame();

    std::unique_ptr<Renderer> renderer_;
    UiService* ui_ = nullptr;
    AdsService* ads_ = nullptr;
    int frameWidth_ = 1280, frameHeight_ = 720;
    RenderFrame frame_;
    ScreenCapture capture_;
    bool drawn_ = false;
    // A renderer that shows nothing is given a frame only when one is looked at (a test, a screenshot):
    // collecting it every frame would be most of a headless run's cost.
    bool drawsOnDemand_ = false;
    bool frameStale_ = false;       // a render point has passed since frame_ was collected
    bool afterRenderPoint_ = false; // between a render point and the next frame's start
    bool worldKept_ = false;        // frame_ holds that render point's world, its UI not yet collected
    std::map<std::string, TextureId, std::less<>> textures_;
    // Live components, in the order they were enabled.
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshes_;
    // Meshes gone since meshes_ was last read: many go at the end of one frame (debris, coins), so the list
    // is compacted once, in order, before it is read or something rejoins it.
    std::unordered_set<const MeshRenderer*> leavingMeshes_;
    void compactMeshes();
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<RenderSettings*> settings_;
    std::vector<LensFlareSource*> flares_;
    std::vector<Camera*> sortedCameras_; // kept between frames for its memory
};

} // namespace tg
