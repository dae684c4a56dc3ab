// What the RenderService puts into a frame from the render components, with the null renderer: which
// cameras draw in which order, what is left out, the sun, particles in scaled time, runtime meshes.
#include "engine/content/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/render/render_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace tg;

namespace {

// Width and height from a PNG's header; (0, 0) when it is not one.
std::pair<int, int> pngSize(const std::string& path) {
    // A PNG has 8 bytes of signature, then the header chunk's length and type in 4 bytes each, so
    // width starts at byte 16 and height at 20. These 24 bytes are all that is needed.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // A missing file or one shorter than 24 bytes makes the read fail, and that also ends in (0,
    // 0).
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    // The numbers are stored high byte first: 0, 0, 1, 64 gives 256 + 64 = 320. The bytes have to
    // be unsigned, because a height of 200 has a last byte of 200, which would be negative as a
    // signed char.
    auto word = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    return {word(16), word(20)};
}

// A runtime with a RenderService on a NullRenderer, new for each test. The service owns the
// renderer and was handed to rt, so the two raw pointers are for looking only and must not be
// deleted.
struct RenderWorld : ::testing::Test {
    Runtime rt;
    NullRenderer* null = nullptr;
    RenderService* render = nullptr;

    void SetUp() override {
        // This setting outlasts the test, so TearDown has to put it back.
        log::setStderr(false);
        registerRenderClasses();
        auto renderer = std::make_unique<NullRenderer>();
        // Taken before the move below, which leaves renderer empty.
        null = renderer.get();
        render = &rt.addService(std::make_unique<RenderService>(std::move(renderer)));
    }
    void TearDown() override { log::setStderr(true); }

    // Objects made this way have no parent, so position is also their place in the world.
    // Components are enabled in the order of these calls, which several tests rely on.
    template <typename T> T& make(const std::string& name, Vec3 position = {0, 0, 0}) {
        GameObject& o = rt.createObject(name);
        o.setLocalPosition(position);
        return o.addComponent<T>();
    }
    // Runs a whole game frame on each call: particles age, and objects marked for destruction go.
    // Two calls in a row may therefore see different things. Finish reading one returned frame
    // before asking for the next, or copy what is needed.
    const RenderFrame& frame(float dt = 1.0f / 60) {
        rt.frame(dt);
        return render->lastFrame();
    }
};

TEST_F(RenderWorld, EnabledCamerasDrawByDepthWithTiesInEnableOrder) {
    Camera& zone = make<Camera>("Zone", {1, 0, 0});
    zone.depth = 5;
    Camera& main = make<Camera>("Main", {2, 0, 0});
    Camera& mirror = make<Camera>("Mirror", {3, 0, 0});
    mirror.depth = -1;
    Camera& overlay = make<Camera>("Overlay", {4, 0, 0}); // same depth as Main, enabled after it
    main.fieldOfView = 70;

    // The four cameras differ in x, so the list of x values names them in drawing order.
    auto order = [&] {
        std::vector<float> xs;
        for (const CameraView& c : frame().cameras)
            xs.push_back(c.position.x);
        return xs;
    };
    // By depth: Mirror (-1) at x 3, then Main and Overlay, which share a depth, at 2 and 4, then
    // Zone (5) at 1. Zone was enabled first, so depth comes before enable order.
    EXPECT_EQ(order(), (std::vector<float>{3, 2, 4, 1}));
    EXPECT_EQ(frame().cameras[1].fovDegrees, 70);

    // The zone camera leaves and comes back: still last, as its depth says.
    zone.setEnabled(false);
    EXPECT_EQ(order(), (std::vector<float>{3, 2, 4}));
    zone.setEnabled(true);
    EXPECT_EQ(order(), (std::vector<float>{3, 2, 4, 1}));
    // Switching off the object has the same effect as disabling its camera.
    overlay.gameObject().setActive(false);
    EXPECT_EQ(order(), (std::vector<float>{3, 2, 1}));
}

TEST_F(RenderWorld, CameraTakesItsObjectsWorldPoseAndItsFields) {
    GameObject& rig = rt.createObject("Rig");
    rig.setLocalPosition({0, 10, 0});
    rig.setLocalEulerAngles({0, 90, 0});
    GameObject& head = rt.createObject("Head", &rig);
    head.setLocalPosition({0, 1, -2});
    Camera& c = head.addComponent<Camera>();
    c.clearFlags = ClearFlags::DepthOnly;
    c.rect = {0.5f, 0, 0.5f, 1};
    // One bit per layer: bit 3 alone is the value 8.
    c.cullingMask = 1 << 3;
    const CameraView& v = frame().cameras.at(0);
    // Turned 90° right, the local (0, 1, -2) lies 2 m to the left (-x) of the rig.
    EXPECT_NEAR(v.position.x, -2, 1e-5);
    // The rig's turn is about the vertical axis, so heights simply add: 10 + 1 = 11.
    EXPECT_NEAR(v.position.y, 11, 1e-5);
    // Local +z is forward, and the rig's 90 degrees turn it to world +x.
    Vec3 forward = v.rotation * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-5);
    EXPECT_EQ(v.clearFlags, ClearFlags::DepthOnly);
    EXPECT_EQ(v.viewport, Vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(v.cullingMask, 8u);
    // -1 has every bit set, and must arrive as the unsigned mask of all 32 layers.
    c.cullingMask = -1;
    EXPECT_EQ(frame().cameras.at(0).cullingMask, 0xffffffffu);
}

TEST_F(RenderWorld, HiddenOrDisabledComponentsAreNotDrawn) {
    MeshRenderer& box = make<MeshRenderer>("Box");
    box.mesh = MeshShape::Box;
    MeshRenderer& none = make<MeshRenderer>("Nothing"); // no shape and no runtime mesh
    (void)none;
    GameObject& parent = rt.createObject("Parent");
    GameObject& child = rt.createObject("Child", &parent);
    child.layer = 4;
    MeshRenderer& sphere = child.addComponent<MeshRenderer>();
    sphere.mesh = MeshShape::Sphere;
    Light& lamp = make<Light>("Lamp");
    ParticleSystem& dust = make<ParticleSystem>("Dust");
    // Three particles still make one entry in the frame, since the list holds one batch per
    // system.
    dust.Emit(3);

    const RenderFrame& all = frame();
    // Three MeshRenderers exist by now; the one without a shape is left out.
    ASSERT_EQ(all.meshes.size(), 2u);
    EXPECT_EQ(all.meshes[1].layer, 4);
    EXPECT_EQ(all.lights.size(), 1u);
    EXPECT_EQ(all.particles.size(), 1u);

    // Covers the separate ways to hide something: an inactive parent, a disabled component and the
    // component's own inactive object.
    parent.setActive(false);
    box.setEnabled(false);
    lamp.setEnabled(false);
    dust.gameObject().setActive(false);
    const RenderFrame& few = frame();
    EXPECT_TRUE(few.meshes.empty());
    EXPECT_TRUE(few.lights.empty());
    EXPECT_TRUE(few.particles.empty());

    parent.setActive(true);
    // The sphere returns with its parent, while the box is still disabled by its own flag.
    ASSERT_EQ(frame().meshes.size(), 1u);
    EXPECT_EQ(frame().meshes[0].mesh, null->builtinMesh(BuiltinMesh::Sphere));

    // The child goes with its parent, though not before the end of the next frame.
    rt.destroy(parent);
    EXPECT_EQ(frame().meshes.size(), 1u) << "destroyed at the end of the frame, so still drawn in it";
    EXPECT_TRUE(frame().meshes.empty());
}

// Meshes leaving in one frame are dropped together; the rest keep the order they were enabled in, and one
// that comes back goes to the end, as it always did.
TEST_F(RenderWorld, MeshesLeavingTogetherKeepTheOthersInOrder) {
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 6; ++i) {
        boxes.push_back(&make<MeshRenderer>("Box " + std::to_string(i), {float(i), 0, 0}));
        boxes.back()->mesh = MeshShape::Box;
    }
    // Column 3 of the model matrix is the translation, and each box sits at x equal to its index,
    // so the list shows which boxes are drawn and in what order.
    auto order = [&] {
        std::vector<int> xs;
        for (const MeshDraw& d : frame().meshes)
            xs.push_back(static_cast<int>(d.model[3].x));
        return xs;
    };
    ASSERT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    boxes[1]->setEnabled(false);
    boxes[4]->setEnabled(false);
    rt.destroy(boxes[2]->gameObject());
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 3, 5}))
        << "hidden at once; the destroyed one drawn in its last frame";
    // Box 2 was drawn for the last time in the frame above and drops out now, without moving 0, 3
    // and 5 relative to each other.
    EXPECT_EQ(order(), (std::vector<int>{0, 3, 5}));
    boxes[1]->setEnabled(true);
    // Off and on again between two frames still counts as leaving, so box 0 goes behind box 1,
    // which came back just before it.
    boxes[0]->setEnabled(false);
    boxes[0]->setEnabled(true);
    EXPECT_EQ(order(), (std::vector<int>{3, 5, 1, 0}));
}

TEST_F(RenderWorld, MeshDrawsWithItsObjectsTransformAndMaterial) {
    GameObject& o = rt.createObject("Sign");
    o.setLocalPosition({1, 2, 3});
    o.setLocalScale({2, 2, 2});
    MeshRenderer& m = o.addComponent<MeshRenderer>();
    m.mesh = MeshShape::Quad;
    m.color = {1, 0, 0, 0.5f};
    m.transparent = true;
    m.castShadows = false;
    m.texture = {"stripes"};
    // A copy and not a reference, because its texture is compared again after another frame has
    // been drawn.
    const MeshDraw d = frame().meshes.at(0);
    EXPECT_EQ(d.model, o.localToWorld());
    EXPECT_EQ(d.material.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(d.material.transparent);
    EXPECT_FALSE(d.material.castShadows);
    EXPECT_TRUE(null->hasTexture(d.material.texture));
    // One texture per name, made once.
    MeshRenderer& other = make<MeshRenderer>("Other");
    other.mesh = MeshShape::Box;
    other.texture = {"stripes"};
    // The same name must give the same texture id, not a second upload.
    EXPECT_EQ(frame().meshes.at(1).material.texture, d.material.texture);
}

TEST_F(RenderWorld, FirstEnabledDirectionalLightIsTheSun) {
    EXPECT_FALSE(frame().sun.enabled) << "no directional light: no sun";

    Light& head = make<Light>("Headlight", {0, 1, 2});
    head.lightType = LightKind::Spot;
    head.spotAngle = 40;
    head.intensity = 8;
    Light& sun = make<Light>("Sun");
    sun.lightType = LightKind::Directional;
    sun.shadows = true;
    // Forward is +z, and a pitch of 90 degrees turns it to -y, which the direction check below
    // expects.
    sun.gameObject().setLocalEulerAngles({90, 0, 0}); // pitched straight down
    Light& moon = make<Light>("Moon");
    moon.lightType = LightKind::Directional;
    moon.intensity = 0.2f;

    const RenderFrame& f = frame();
    EXPECT_TRUE(f.sun.enabled);
    EXPECT_TRUE(f.sun.shadows);
    EXPECT_NEAR(f.sun.direction.y, -1, 1e-5);
    EXPECT_EQ(f.sun.intensity, 1);
    // Only the spot light is left: the sun has a place of its own in the frame, and the moon is
    // dropped while the sun is enabled.
    ASSERT_EQ(f.lights.size(), 1u) << "a second directional light is not a local light";
    EXPECT_EQ(f.lights[0].type, LightType::Spot);
    EXPECT_EQ(f.lights[0].position, Vec3(0, 1, 2));
    EXPECT_EQ(f.lights[0].spotAngleDegrees, 40);
    EXPECT_EQ(f.lights[0].intensity, 8);

    sun.setEnabled(false);
    EXPECT_EQ(frame().sun.intensity, 0.2f) << "the next directional light takes over";
}

TEST_F(RenderWorld, RenderSettingsAndLensFlares) {
    RenderSettings& s = make<RenderSettings>("Environment");
    s.fog = true;
    s.fogEndDistance = 90;
    s.ambientLight = {0.1f, 0.2f, 0.3f, 1};
    Light& sun = make<Light>("Sun");
    sun.lightType = LightKind::Directional;
    // A flare on the same object as the directional light is marked as being at the sun. The one
    // on "Lamp" has no such light and is drawn at its object's position.
    LensFlareSource& atSun = sun.gameObject().addComponent<LensFlareSource>();
    atSun.brightness = 0.5f;
    LensFlareSource& lamp = make<LensFlareSource>("Lamp", {5, 6, 7});
    LensFlareSource& dark = make<LensFlareSource>("Dark");
    dark.brightness = 0;
    (void)lamp;

    const RenderFrame& f = frame();
    EXPECT_TRUE(f.fog.enabled);
    EXPECT_EQ(f.fog.end, 90);
    EXPECT_EQ(f.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    ASSERT_EQ(f.flares.size(), 2u) << "a flare of brightness 0 is not drawn";
    EXPECT_TRUE(f.flares[0].atSun);
    EXPECT_EQ(f.flares[0].brightness, 0.5f);
    EXPECT_FALSE(f.flares[1].atSun);
    EXPECT_EQ(f.flares[1].position, Vec3(5, 6, 7));

    s.setEnabled(false);
    EXPECT_FALSE(frame().fog.enabled) << "without settings the defaults come back";
    // A newly built RenderFrame holds the default ambient colour, so the expected value is not
    // written out a second time here.
    EXPECT_EQ(frame().ambient, RenderFrame{}.ambient);
}

TEST_F(RenderWorld, ParticlesEmitAtTheirRateAndStopWhenEmissionIsOff) {
    ParticleSystem& p = make<ParticleSystem>("Dust", {0, 1, 0});
    p.emissionRate = 30;
    // Longer than all the frames run before the Clear below, so no particle dies and the counts
    // show emission alone.
    p.startLifetime = 10;
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    // 60 frames of 1/60 s at 30 a second give 30. The margin of 1 allows for rounding in the
    // summed frame times.
    EXPECT_NEAR(p.particleCount(), 30, 1) << "30 a second for one second";
    ASSERT_EQ(render->lastFrame().particles.size(), 1u);
    EXPECT_EQ(render->lastFrame().particles[0].particles.size(), static_cast<size_t>(p.particleCount()));

    p.enableEmission = false;
    int out = p.particleCount();
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    EXPECT_EQ(p.particleCount(), out) << "no new ones; the old ones live on";

    p.startLifetime = 0.5f;
    // Removes the roughly 30 long-lived particles, which would otherwise still be counted at the
    // end.
    p.Clear();
    p.enableEmission = true;
    for (int i = 0; i < 120; ++i)
        frame(1.0f / 60);
    // After two seconds, four lifetimes, births and deaths balance: 30 a second × 0.5 s = 15
    // alive.
    EXPECT_NEAR(p.particleCount(), 15, 1) << "half a second of life at 30 a second";

    p.maxParticles = 5;
    p.Emit(100);
    // Allows for the particles already out when the limit was lowered; the 100 asked for must not
    // add to them. From an empty system exactly 5 of the 100 are made.
    EXPECT_LE(p.particleCount(), 15);
    p.Clear();
    p.Emit(100);
    EXPECT_EQ(p.particleCount(), 5);
}

TEST_F(RenderWorld, ParticlesStandStillAtTimeScaleZeroAndFallWithGravity) {
    ParticleSystem& p = make<ParticleSystem>("Spray", {0, 5, 0});
    p.emissionRate = 0;
    // With no speed and no radius the particle starts at rest exactly at (0, 5, 0), so gravity
    // alone moves it.
    p.startSpeed = 0;
    p.shapeRadius = 0;
    p.gravity = 1;
    p.startLifetime = 10;
    p.Emit(1);
    rt.setTimeScale(0);
    for (int i = 0; i < 30; ++i)
        frame(1.0f / 60);
    // Exact equality: at scale 0 the 30 frames must not move it at all.
    EXPECT_EQ(p.particles().at(0).position.y, 5);
    rt.setTimeScale(1);
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60);
    // Semi-implicit steps over one second fall a touch further than g t² / 2.
    EXPECT_NEAR(p.particles().at(0).position.y, 5 - 0.5f * 9.81f, 0.1f);
    // Gravity 1 means 9.81 m/s², so one second of falling gives -9.81. The 60 steps cover about
    // 4.99 m against 4.905 by the formula, which is inside the 0.1 allowed above.
    EXPECT_NEAR(p.particles().at(0).velocity.y, -9.81f, 1e-3f);

    // One second of a ten-second life leaves 1 - 0.1 = 0.9. Had the half second at scale 0 counted
    // as well, it would be 0.85.
    const Particle& drawn = render->lastFrame().particles.at(0).particles.at(0);
    EXPECT_NEAR(drawn.color.a, 0.9f, 1e-3f) << "alpha fades over the particle's life";
}

TEST_F(RenderWorld, ConeEmitsAroundItsObjectsForward) {
    ParticleSystem& p = make<ParticleSystem>("Exhaust");
    p.gameObject().setLocalEulerAngles({0, 90, 0}); // forward is +x
    p.shapeAngle = 10;
    p.shapeRadius = 0;
    p.Emit(50);
    // Forward is +x, so x divided by the speed is the cosine of the angle off the axis. A larger
    // cosine means a smaller angle, and the extra 0.01 degrees absorb rounding.
    for (const ParticleSystem::State& s : p.particles())
        EXPECT_GT(s.velocity.x / glm::length(s.velocity), std::cos(10.01f * kDeg2Rad));
}

TEST_F(RenderWorld, RuntimeMeshUpdateKeepsItsIdAndTheMeshGoesWithTheComponent) {
    MeshRenderer& marks = make<MeshRenderer>("Skidmarks");
    marks.mesh = MeshShape::Box; // a runtime mesh replaces the shape
    marks.setMesh({});
    EXPECT_TRUE(frame().meshes.empty()) << "an empty runtime mesh draws nothing";
    // Read after a frame has run, because meshes are sent to the renderer at the render point and
    // not by setMesh.
    MeshId id = marks.runtimeMeshId();
    ASSERT_TRUE(null->hasMesh(id));

    marks.meshData() = makeQuad();
    // Data edited in place through meshData() needs this call to be sent; setMesh does without it.
    marks.meshChanged();
    ASSERT_EQ(frame().meshes.size(), 1u);
    EXPECT_EQ(frame().meshes[0].mesh, id);
    EXPECT_EQ(null->meshTriangleCount(id), 2u);

    marks.setMesh(makePlane(4, 4, 2, 2));
    rt.frame(1.0f / 60); // sent at the render point, whether or not anyone reads the frame
    EXPECT_EQ(marks.runtimeMeshId(), id);
    // 2 × 2 cells of two triangles each make 8.
    EXPECT_EQ(null->meshTriangleCount(id), 8u);

    // Bad data keeps the last good mesh, with one error line.
    log::Capture capture;
    MeshData broken = makeQuad();
    // Three indices are added, so they still form a whole triangle. Only the 99 is wrong, as a
    // quad has far fewer vertices.
    broken.triangles.push_back(99);
    broken.triangles.push_back(0);
    broken.triangles.push_back(1);
    marks.setMesh(broken);
    frame();
    EXPECT_EQ(capture.countContaining("cannot update mesh"), 1);
    EXPECT_EQ(null->meshTriangleCount(id), 8u);
    frame();
    EXPECT_EQ(capture.countContaining("cannot update mesh"), 1) << "unchanged data is not sent again";

    // Disabled keeps the mesh (cheap to come back); destroyed frees it.
    marks.setEnabled(false);
    frame();
    EXPECT_TRUE(null->hasMesh(id));
    // The mesh is freed once a frame has completed the destruction, hence the frame before the
    // last check.
    rt.destroy(marks.gameObject());
    frame();
    EXPECT_FALSE(null->hasMesh(id));
}

TEST_F(RenderWorld, ClearMeshGoesBackToTheShape) {
    MeshRenderer& m = make<MeshRenderer>("Road");
    m.mesh = MeshShape::Cylinder;
    m.setMesh(makeQuad());
    // Sends the quad, so that there is a live mesh for clearMesh to free.
    frame();
    MeshId id = m.runtimeMeshId();
    m.clearMesh();
    // Checked without a frame in between: clearMesh frees the mesh at once, unlike updates, which
    // wait for the render point.
    EXPECT_FALSE(null->hasMesh(id));
    EXPECT_EQ(frame().meshes.at(0).mesh, null->builtinMesh(BuiltinMesh::Cylinder));
}

TEST_F(RenderWorld, FrameTakesTheGivenSizeAndScreenshotsAreWrittenAfterTheFrame) {
    render->setFrameSize(320, 200);
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tg-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string early = (dir / "early.png").string(), next = (dir / "next.png").string();

    log::Capture capture;
    EXPECT_FALSE(render->saveScreenshot(early)) << "nothing drawn yet";
    EXPECT_EQ(capture.countContaining("nothing has been drawn yet"), 1);
    // The request only notes the path; the next frame() writes the file.
    render->requestScreenshot(next);
    EXPECT_FALSE(std::filesystem::exists(next));
    EXPECT_EQ(frame().width, 320);
    EXPECT_EQ(frame().height, 200);
    // Reads the size from the file itself, to show that the picture has the frame's size.
    EXPECT_EQ(pngSize(next), std::make_pair(320, 200));
    // The same call that was refused before the first frame now works from the last one drawn.
    EXPECT_TRUE(render->saveScreenshot(early));
    EXPECT_TRUE(std::filesystem::exists(early));
    std::filesystem::remove_all(dir);
}

TEST_F(RenderWorld, ComponentsWithoutARenderServiceKeepTheirFields) {
    // A second runtime with no services at all; the one from the fixture is not used here.
    Runtime bare;
    GameObject& o = bare.createObject("Lonely");
    Camera& c = o.addComponent<Camera>();
    MeshRenderer& m = o.addComponent<MeshRenderer>();
    m.setMesh(makeQuad());
    c.depth = 3;
    bare.frame(1.0f / 60);
    EXPECT_EQ(c.depth, 3);
    // With no renderer to send the quad to, the component never gets an id, and neither setMesh
    // nor the frame may fail over that.
    EXPECT_FALSE(m.runtimeMeshId().valid());
}

TEST_F(RenderWorld, SceneFilesNameShapesLightKindsAndTextures) {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tg-render-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "scenes");
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. Both scenes use the same file, so the first must be loaded before the
    // second is written.
    auto write = [&](const std::string& text) {
        std::ofstream(root / "scenes" / "s.json") << text;
        return root / "scenes" / "s.json";
    };
    ContentLoader content(root);
    auto good = write(R"({"scene": "s", "objects": [
        {"name": "Cam", "components": [{"type": "Camera", "clearFlags": "solidColor", "depth": 2}]},
        {"name": "Sun", "components": [{"type": "Light", "lightType": "directional", "shadows": true},
                                        {"type": "LensFlare", "brightness": 0.3}]},
        {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "texture": "grid"}]},
        {"name": "Dust", "components": [{"type": "ParticleSystem", "shape": "sphere", "enableEmission": false}]},
        {"name": "Env", "components": [{"type": "RenderSettings", "fog": true}]}]})");
    ASSERT_TRUE(content.loadScene(rt, good));
    const RenderFrame& f = frame();
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.cameras[0].clearFlags, ClearFlags::SolidColor);
    EXPECT_TRUE(f.sun.shadows);
    EXPECT_EQ(f.flares.size(), 1u);
    EXPECT_EQ(f.meshes.size(), 1u);
    EXPECT_TRUE(f.fog.enabled);

    log::Capture capture;
    // A fresh runtime keeps the failed load apart from the objects of the good scene.
    Runtime other;
    auto bad = write(R"({"scene": "s", "objects": [
        {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "plane", "texture": "marble"}]}]})");
    EXPECT_FALSE(content.loadScene(other, bad));
    // The message has to name the field, the bad value and the accepted names. The text stops
    // after the first name, so adding textures later in that list does not break the test.
    EXPECT_EQ(capture.countContaining(
                  "field \"texture\": no texture \"marble\"; expected \"\" or one of \"checker\""),
              1)
        << (capture.lines().empty() ? "" : capture.lines().back());
    std::filesystem::remove_all(root);
}

} // namespace
