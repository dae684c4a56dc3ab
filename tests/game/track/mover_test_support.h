#pragma once
// A small world for path mover tests: paths from points, movers that announce every waypoint they reach
// to a recorder on their own object, and a clock of 50 frames a second.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "game/track/ho_move.h"
#include "game/track/track_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tg::game::testing {

constexpr float kDt = 0.02f;

// Notes every "Arrive" message: the waypoint it names, where its object stood and when.
class Recorder : public Component {
public:
    struct Hit {
        int point; // the value as a number, -1 when it is none
        Value value;
        Vec3 position;
        double time;
    };
    std::vector<Hit> hits;
    void Arrive(const Value& v) {
        hits.push_back(
            {static_cast<int>(valueAsFloat(v, -1)), v, gameObject().position(), runtime().scaledClock()});
    }
    std::vector<int> points() const {
        std::vector<int> out;
        for (const Hit& h : hits)
            out.push_back(h.point);
        return out;
    }
    static const ClassDesc& describe() {
        static const ClassDesc d =
            ClassBuilder<Recorder>("Recorder").message("Arrive", &Recorder::Arrive).build();
        return d;
    }
};

inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Registers the classes, starts a fresh run and keeps the log quiet.
struct Movers : ::testing::Test {
    void SetUp() override {
        log::setStderr(false);
        registerTrackClasses();
        ClassRegistry::global().add(Recorder::describe());
        ClassRegistry::global().resetClassWide();
    }
    void TearDown() override { log::setStderr(true); }
};

// One runtime with paths and movers; a table test builds one per case.
struct World {
    Runtime rt;

    PathManager& makePath(const std::vector<Vec3>& points, GameObject* parent = nullptr,
                          const std::string& name = "Path") {
        GameObject& path = rt.createObject(name, parent);
        for (size_t i = 0; i < points.size(); ++i)
            rt.createObject("P" + std::to_string(i), &path).setPosition(points[i]);
        return path.addComponent<PathManager>();
    }
    // A linear, speed-based mover at 10 units per second that starts with the scene and announces every
    // waypoint of the path with its index.
    hoMove& makeMover(PathManager* path, const std::string& name = "Mover", GameObject* parent = nullptr) {
        GameObject& o = rt.createObject(name, parent);
        o.addComponent<Recorder>();
        hoMove& m = o.addComponent<hoMove>();
        m.pathContainer = path;
        m.pathtype = PathType::linear;
        m.speed = 10;
        m.onStart = true;
        if (path) {
            const size_t count = path->resolvedWaypoints().size();
            m._messages.resize(count);
            for (size_t i = 0; i < count; ++i)
                m._messages[i].messages = {{ObjectRef{}, "Arrive", MessageValue{static_cast<int>(i)}, false}};
        }
        return m;
    }
    static Recorder& recorder(hoMove& m) { return *m.gameObject().getComponent<Recorder>(); }
    void run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i)
            rt.frame(kDt);
    }
    // Runs until the recorder has `count` hits (or the time is up); false when it never got them.
    bool runUntilHits(hoMove& m, size_t count, float maxSeconds = 30) {
        for (float t = 0; t < maxSeconds; t += kDt) {
            if (recorder(m).hits.size() >= count) return true;
            rt.frame(kDt);
        }
        return recorder(m).hits.size() >= count;
    }
};

} // namespace tg::game::testing
