// World transforms are remembered between calls; whatever moves, the answer must be the one worked out
// afresh from the local transforms.
#include "engine/core/runtime.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>

using namespace tg;

namespace {

// Climbs to the root and multiplies on the way back, parent on the left, so a point goes through
// scale, rotation and translation and then through each ancestor. It uses local values alone and
// therefore cannot pick up a remembered world matrix.
Mat4 fromScratch(const GameObject& o) {
    Mat4 local = glm::translate(Mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation()) *
                 glm::scale(Mat4(1), o.localScale());
    return o.parent() ? fromScratch(*o.parent()) * local : local;
}

// Multiplies the quaternions themselves instead of reading the turn out of the matrix, so scale
// anywhere in the chain has no influence.
Quat rotationFromScratch(const GameObject& o) {
    return o.parent() ? rotationFromScratch(*o.parent()) * o.localRotation() : o.localRotation();
}

// One change to the hierarchy with a readable name. The name serves both the printed parameter and
// the name of the generated test.
struct Step {
    const char* what;
    std::function<void(GameObject& top, GameObject& middle, GameObject& leaf, GameObject& other)> apply;
    // Found by GoogleTest through the argument's type; it prints the name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const Step& s, std::ostream* os) { *os << s.what; }
};

class TransformCache : public ::testing::TestWithParam<Step> {};

// Runs once per Step: builds a chain of three and a separate root, reads all world transforms so
// that they are remembered, applies the change and compares each object with the values worked out
// afresh.
TEST_P(TransformCache, MatchesTheHierarchyAfterEveryChange) {
    Runtime rt;
    GameObject& top = rt.createObject("Top");
    GameObject& middle = rt.createObject("Middle", &top);
    GameObject& leaf = rt.createObject("Leaf", &middle);
    // A root outside the chain, which serves as the new parent in the steps that move middle.
    GameObject& other = rt.createObject("Other");
    top.setLocalPosition({1, 2, 3});
    middle.setLocalEulerAngles({0, 30, 0});
    leaf.setLocalPosition({0, 0, 4});
    other.setLocalPosition({-5, 0, 0});
    // Asked once before the change, so a stale answer would be there to give.
    for (GameObject* o : {&top, &middle, &leaf, &other}) {
        (void)o->localToWorld();
        (void)o->rotation();
    }
    GetParam().apply(top, middle, leaf, other);
    for (GameObject* o : {&top, &middle, &leaf, &other}) {
        SCOPED_TRACE(o->name());
        // Compared exactly, without a tolerance, so the engine has to multiply in the same order
        // as fromScratch; a regrouped product could differ in the last bit.
        EXPECT_EQ(o->localToWorld(), fromScratch(*o));
        EXPECT_EQ(o->rotation(), rotationFromScratch(*o));
        // A child's position is its local position sent through the parent's matrix, while a
        // root's is its local position unchanged. The expected value follows that same path
        // because this check is exact too.
        EXPECT_EQ(o->position(), o->parent() ? Vec3(fromScratch(*o->parent()) * Vec4(o->localPosition(), 1))
                                             : o->localPosition());
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, TransformCache,
                         ::testing::Values(Step{"top moves",
                                                [](auto& t, auto&, auto&, auto&) {
                                                    t.setLocalPosition({7, 0, 1});
                                                }},
                                           Step{"top turns",
                                                [](auto& t, auto&, auto&, auto&) {
                                                    t.setLocalRotation(quatFromEuler({10, 20, 30}));
                                                }},
                                           Step{"top grows",
                                                [](auto& t, auto&, auto&, auto&) {
                                                    // Scale must reach the matrices of middle and leaf
                                                    // but leave all rotations as they were.
                                                    t.setLocalScale({2, 2, 2});
                                                }},
                                           Step{"middle turns by euler",
                                                [](auto&, auto& m, auto&, auto&) {
                                                    m.setLocalEulerAngles({0, 90, 5});
                                                }},
                                           Step{"middle rotates",
                                                [](auto&, auto& m, auto&, auto&) {
                                                    m.rotate({0, 15, 0});
                                                }},
                                           Step{"leaf placed in world",
                                                [](auto&, auto&, auto& l, auto&) {
                                                    // World setters go through the parents to find the
                                                    // local value. The check is that world and local
                                                    // still agree afterwards, not that leaf ends exactly
                                                    // at (3, 3, 3).
                                                    l.setPosition({3, 3, 3});
                                                }},
                                           Step{"middle turned in world",
                                                [](auto&, auto& m, auto&, auto&) {
                                                    m.setRotation(quatFromEuler({0, 45, 0}));
                                                }},
                                           Step{"middle looks at a point",
                                                [](auto&, auto& m, auto&, auto&) {
                                                    m.lookAt({10, 0, 10});
                                                }},
                                           Step{
                                               "middle moves under other",
                                               [](auto&, auto& m, auto&, auto& o) { m.setParent(&o, true); }},
                                           Step{"middle moves under other as is",
                                                [](auto&, auto& m, auto&, auto& o) {
                                                    // The same move as in the step before, with the flag
                                                    // off. Either way leaf has to follow, though only
                                                    // its grandparent changed.
                                                    m.setParent(&o, false);
                                                }},
                                           Step{"leaf becomes a root",
                                                [](auto&, auto&, auto& l,
                                                   auto&) { l.setParent(nullptr, true); }},
                                           Step{"top moves after leaf was read again",
                                                [](auto& t, auto&, auto& l, auto&) {
                                                    (void)l.localToWorld();
                                                    // Leaf was read a moment ago and so is remembered
                                                    // again. Reading top afterwards refreshes top alone,
                                                    // so a fresh ancestor must not be taken as a sign
                                                    // that leaf is up to date.
                                                    t.setLocalPosition({0, -1, 0});
                                                    (void)t.localToWorld(); // top known again, leaf must
                                                                            // still be forgotten
                                                }}),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique: "top moves" becomes top_moves. The
                             // cast to unsigned char is needed since isalnum is undefined for
                             // negative values.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

} // namespace

// A turn about the vertical alone takes a shorter way; it must land on the very same bits as the full one.
TEST(TransformRotate, VerticalTurnIsBitForBitTheFullConversion) {
    Runtime rt;
    GameObject& o = rt.createObject("Coin");
    // Starts tilted on all three axes, so that no component of the quaternion is zero and an error
    // in any of them shows.
    o.setLocalRotation(quatFromEuler({10, 20, 30}));
    // The turns add up: each begins from the result of the one before. Zero, negative, more than
    // half a turn and a tiny angle are all covered.
    for (float degrees : {0.0f, 1.5f, -7.25f, 90.0f, 181.0f, 1e-3f}) {
        // Has to be worked out before rotate(), which overwrites the rotation it starts from.
        const Quat expected = glm::normalize(o.localRotation() * quatFromEuler({0, degrees, 0}));
        o.rotate({0, degrees, 0});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(o.localRotation()[i], expected[i]) << degrees << " degrees, component " << i;
    }
}
