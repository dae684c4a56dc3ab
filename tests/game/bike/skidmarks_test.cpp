// Skid marks: sections in the ring, the one mesh built from them, the world-origin rule, and the per-wheel
// emitters that lay sections while a wheel slides.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/render_classes.h"
#include "game/bike/bike_classes.h"
#include "game/bike/skidmarks.h"

#include <gtest/gtest.h>

using namespace tg;
using namespace tg::game;

namespace {

// Lays skid sections on flat ground and checks both the ring that stores them and the mesh drawn
// from it. AddSkidMark returns the index of the new section, and the caller passes it back as the
// predecessor of the next; -1 starts a new strip. The mesh is rebuilt in the frame after a change,
// so the tests run a frame before they read it. The later tests feed wheel hits to the emitter,
// which finds the Skidmarks object in its scene and keeps the index of its own strip.
const Vec3 kUp{0, 1, 0};

struct SkidmarksScene : ::testing::Test {
    Runtime rt;
    Skidmarks* marks = nullptr;
    void SetUp() override {
        registerRenderClasses();
        registerBikeClasses();
        log::setStderr(false);
        GameObject& o = rt.createObject("Skidmarks");
        // Off the origin on purpose: sections are stored in world coordinates, so the component
        // has to bring its object to the origin or the marks would be drawn displaced.
        o.setLocalPosition({3, 1, -2});
        marks = &o.addComponent<Skidmarks>();
        rt.frame(0.02f);
    }
    void TearDown() override { log::setStderr(true); }
    const MeshData& mesh() { return marks->gameObject().getComponent<MeshRenderer>()->meshData(); }
    // A straight strip along +z, `count` sections 0.1 m apart from z0.
    void strip(int count, float z0 = 0) {
        // The first section has no predecessor; after that each call links to the index the call
        // before returned.
        int last = -1;
        for (int k = 0; k < count; ++k)
            last = marks->AddSkidMark({0, 0, z0 + 0.1f * float(k)}, kUp, 0.5f, last);
    }
};

TEST_F(SkidmarksScene, HoldsItsVerticesAtTheWorldOriginInAMeshOfItsOwn) {
    EXPECT_EQ(marks->gameObject().position(), Vec3(0));
    EXPECT_EQ(marks->skidmarks.size(), 1024u);
    EXPECT_TRUE(marks->gameObject().getComponent<MeshRenderer>()->hasRuntimeMesh());
}

TEST_F(SkidmarksScene, AStripStartsWithNoQuadAndItsFirstEdgeLiesAtTheSecondPoint) {
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, kUp, 0.5f, -1), 0);
    rt.frame(0.02f);
    // A single section has no direction yet, so there is nothing to draw.
    EXPECT_EQ(marks->quadCount(), 0);
    EXPECT_TRUE(mesh().vertices.empty());

    EXPECT_EQ(marks->AddSkidMark({0, 0, 1}, kUp, 0.25f, 0), 1);
    EXPECT_TRUE(marks->updated);
    rt.frame(0.02f);
    EXPECT_FALSE(marks->updated);
    ASSERT_EQ(marks->quadCount(), 1);
    const MeshData& m = mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    // Across the strip: normalise(cross(forward, up)), half the width either side, lifted 0.02.
    const Vec3 left{-0.1375f, 0.02f, 1}, right{0.1375f, 0.02f, 1};
    // Vertices 0 and 1 belong to the first section, 2 and 3 to the second, left before right. All
    // four lie at z = 1, so this first quad has no length.
    for (int v : {0, 2})
        EXPECT_LT(glm::distance(m.vertices[size_t(v)], left), 1e-5f) << v;
    for (int v : {1, 3})
        EXPECT_LT(glm::distance(m.vertices[size_t(v)], right), 1e-5f) << v;
    // The two triangles share the edge from 1 to 2 and wind the same way, so both face the same
    // side.
    EXPECT_EQ(m.triangles, (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    // The intensity travels in the vertex alpha, 0.5 at the first section and 0.25 at the second,
    // so the mark fades between them.
    EXPECT_EQ(m.colors[0].a, 0.5f);
    EXPECT_EQ(m.colors[3].a, 0.25f);
    EXPECT_EQ(m.colors[3].r, 0.0f);
    EXPECT_EQ(m.uvs[3], Vec2(1, 1));
}

TEST_F(SkidmarksScene, IntensityIsClampedToOneAndANegativeOneAddsNothing) {
    // The -1 returned here also ends the strip when the caller passes it on as the next
    // predecessor.
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, kUp, -0.1f, -1), -1);
    EXPECT_EQ(marks->numMarks, 0);
    EXPECT_FALSE(marks->updated);
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, kUp, 1.5f, -1), 0);
    EXPECT_EQ(marks->skidmarks[0].intensity, 1.0f);
}

TEST_F(SkidmarksScene, The1025thSectionOverwritesTheFirstAndQuadsWhosePredecessorWentVanish) {
    // With 1024 sections numMarks - maxMarks is 0, so the quad leaning on section 0 is dropped.
    // Sections 2 to 1023 keep theirs, which makes 1022.
    strip(1024);
    rt.frame(0.02f);
    // Quads need a predecessor numbered above numMarks - maxMarks.
    EXPECT_EQ(marks->quadCount(), 1022);
    auto hasVertexNear = [&](float z) {
        for (const Vec3& v : mesh().vertices)
            if (std::fabs(v.z - z) < 1e-3f) return true;
        return false;
    };
    EXPECT_TRUE(hasVertexNear(0.1f));

    // Slot 1024 % 1024 = 0 is reused and the limit rises to 1. Section 2, whose predecessor is 1,
    // loses its quad while the new section gains one, so the count stays at 1022.
    marks->AddSkidMark({0, 0, 102.4f}, kUp, 0.5f, 1023);
    EXPECT_EQ(marks->numMarks, 1025);
    EXPECT_NEAR(marks->skidmarks[0].pos.z, 102.4f, 1e-4f);
    rt.frame(0.02f);
    EXPECT_EQ(marks->quadCount(), 1022);
    EXPECT_FALSE(hasVertexNear(0.1f)) << "the quad from section 1 to 2 is gone with section 0";
    EXPECT_TRUE(hasVertexNear(102.4f));
}

TEST_F(SkidmarksScene, TwoSectionsOnOneSpotDrawNoBrokenQuad) {
    strip(2);
    // The same point as section 1, so the direction between them is zero and a plain normalise
    // would give NaN vertices.
    marks->AddSkidMark({0, 0, 0.1f}, kUp, 0.5f, 1);
    rt.frame(0.02f);
    for (const Vec3& v : mesh().vertices)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

struct SlipCase {
    bool contact;
    float slip;
    bool laid;
    float intensity;
};

class WheelMarks : public SkidmarksScene, public ::testing::WithParamInterface<SlipCase> {};

TEST_P(WheelMarks, LaysASectionOnlyWhileTheWheelSlidesPastTheStartValue) {
    const SlipCase& c = GetParam();
    GameObject& wheel = rt.createObject("Wheel");
    WheelSkidmarks& emitter = wheel.addComponent<WheelSkidmarks>();
    rt.frame(0.02f);
    // The emitter looked up the scene's Skidmarks during the frame above; the rest of the test
    // depends on that link.
    ASSERT_EQ(emitter.skidmarks.get(), marks);
    EXPECT_EQ(emitter.skidCaller.get(), &wheel);
    // Any index other than -1 will do: a laid section must link back to it, and a frame without a
    // section must clear it so that the next slide starts a new strip.
    emitter.lastSkidmark = 7; // in a strip
    WheelHit hit;
    hit.point = {1, 0, 2};
    hit.normal = kUp;
    hit.sidewaysSlip = c.slip;
    emitter.layMark(c.contact, hit, 0.02f);
    EXPECT_EQ(marks->numMarks, c.laid ? 1 : 0);
    EXPECT_EQ(emitter.lastSkidmark, c.laid ? 0 : -1);
    if (c.laid) {
        EXPECT_FLOAT_EQ(marks->skidmarks[0].intensity, c.intensity);
        EXPECT_EQ(marks->skidmarks[0].lastIndex, 7);
    }
}

// The sign of the slip does not matter and 0.4 itself is not enough. A slip of 0.5 gives intensity
// 0.25, 3.0 is capped at 1, and without contact even a strong slip lays nothing.
INSTANTIATE_TEST_SUITE_P(Slip, WheelMarks,
                         ::testing::Values(SlipCase{true, 0.4f, false, 0}, SlipCase{true, -0.4f, false, 0},
                                           SlipCase{true, -0.5f, true, 0.25f}, SlipCase{true, 3.0f, true, 1},
                                           SlipCase{false, 3.0f, false, 0}));

TEST(WheelSkidmarksAlone, WithoutSkidmarksInTheSceneSaysSoOnceAndLaysNothing) {
    registerBikeClasses();
    Runtime rt;
    log::Capture capture;
    log::setStderr(false);
    WheelSkidmarks& emitter = rt.createObject("Wheel").addComponent<WheelSkidmarks>();
    // Several frames, so a message repeated in each would be counted five times.
    for (int i = 0; i < 5; ++i)
        rt.frame(0.02f);
    WheelHit hit;
    // Well past the start value and in contact, so only the absent Skidmarks object can keep the
    // mark from being laid.
    hit.sidewaysSlip = 2;
    emitter.layMark(true, hit, 0.02f);
    log::setStderr(true);
    EXPECT_EQ(capture.count("No skidmarks object found. Skidmarks will not be drawn"), 1);
    EXPECT_EQ(emitter.lastSkidmark, -1);
}

} // namespace
