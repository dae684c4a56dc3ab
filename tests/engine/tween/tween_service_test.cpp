// The runtime's tween service: scaled frame time, attached objects, and waiting for a tween in a routine.
#include "engine/core/runtime.h"
#include "engine/tween/tween_service.h"

#include <gtest/gtest.h>

using namespace tg;

namespace {

constexpr float kDt = 0.02f;

// Waits for one tween and notes when it went on.
class Waiter : public Component {
public:
    TweenHandle handle;
    int frameDone = -1;
    Routine Wait() {
        co_await tweenFinished(TweenService::of(runtime()), handle);
        frameDone = runtime().frameCount();
    }
    static const ClassDesc& describe() {
        static const ClassDesc d = ClassBuilder<Waiter>("Waiter").build();
        return d;
    }
};

TweenHandle straight(TweenService& s, float speed = 10) {
    PathTweenSettings p;
    p.points = {{0, 0, 0}, {10, 0, 0}};
    p.type = PathType::linear;
    p.speed = speed;
    return s.tweens().createPath(std::move(p));
}

} // namespace

// The object moves by the scaled frame time: time scale 0 holds it, 0.5 halves its pace.
TEST(TweenService, AttachedObjectsMoveByTheScaledFrameTime) {
    Runtime rt;
    TweenService& s = TweenService::of(rt);
    EXPECT_EQ(&TweenService::of(rt), &s);
    GameObject& o = rt.createObject("Cart");
    s.attach(straight(s), o, TweenSpace::world);
    for (int i = 0; i < 10; ++i)
        rt.frame(kDt);
    EXPECT_NEAR(o.position().x, 2, 1e-4f);
    rt.setTimeScale(0);
    for (int i = 0; i < 10; ++i)
        rt.frame(kDt);
    EXPECT_NEAR(o.position().x, 2, 1e-4f);
    rt.setTimeScale(0.5f);
    for (int i = 0; i < 10; ++i)
        rt.frame(kDt);
    EXPECT_NEAR(o.position().x, 3, 1e-4f);
}

// A paused tween leaves its object to others; the parent-relative space moves the local position.
TEST(TweenService, APausedTweenLeavesTheObjectFree) {
    Runtime rt;
    TweenService& s = TweenService::of(rt);
    GameObject& parent = rt.createObject("Platform");
    parent.setPosition({0, 5, 0});
    GameObject& o = rt.createObject("Box", &parent);
    TweenHandle h = straight(s);
    s.attach(h, o, TweenSpace::local);
    rt.frame(0.5f);
    EXPECT_EQ(o.localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(o.position(), Vec3(5, 5, 0));
    s.tweens().pause(h);
    o.setLocalPosition({-1, 0, 0});
    rt.frame(0.1f);
    EXPECT_EQ(o.localPosition(), Vec3(-1, 0, 0));
    s.tweens().play(h);
    rt.frame(0.1f);
    EXPECT_EQ(o.localPosition(), Vec3(6, 0, 0));
}

// A routine waiting on a tween goes on in the frame it completes; a killed tween counts as finished.
TEST(TweenService, RoutinesWaitForATweenToFinishOrDie) {
    Runtime rt;
    TweenService& s = TweenService::of(rt);
    ClassRegistry::global().add(Waiter::describe());
    Waiter& finishing = rt.createObject("A").addComponent<Waiter>();
    Waiter& killed = rt.createObject("B").addComponent<Waiter>();
    finishing.handle = straight(s, 100); // 0.1 s
    killed.handle = straight(s, 1);
    finishing.startRoutine(finishing.Wait());
    killed.startRoutine(killed.Wait());
    for (int i = 0; i < 4; ++i)
        rt.frame(kDt);
    EXPECT_EQ(finishing.frameDone, -1);
    rt.frame(kDt); // the fifth frame reaches 0.1 s
    EXPECT_EQ(finishing.frameDone, 4);
    EXPECT_EQ(killed.frameDone, -1);
    s.kill(killed.handle);
    rt.frame(kDt);
    EXPECT_EQ(killed.frameDone, 5);
}
