// twistgrip-race-report: rides levels headless with the autopilot and prints, per level, how the race went:
// the road, when the bike and the best opponent reach the finish, the clock, and what the catch-up did.
// A balancing aid for the level table; the game never runs it.
//
// The opponents are path movers. Once the level controller has re-timed one, it rides at (v − 15) m/s for
// a speed value v (the tween's rate is (v − 15) / its starting speed, over that starting speed). When the
// level freezes behind its finish panel before an opponent arrives, its finish time is projected from its
// last speed.
#include "app/options.h"
#include "app/session.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/null_renderer.h"
#include "game/autopilot/autopilot.h"
#include "game/level/gameplay_manger.h"
#include "game/track/ho_move.h"
#include "game/track/positioning.h"
#include "game/track/road_spline.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tg;
using game::gameplay_manger;

constexpr float kNever = std::numeric_limits<float>::infinity();

struct Racer {
    GameObject* object = nullptr;
    float along = 0;       // m along the road
    float speed = 0;       // m/s, from the last frames
    float finish = kNever; // level time at the finish line (projected when the level froze first)
    bool projected = false;
};

struct Report {
    std::string scene;
    std::string outcome = "timeout";
    float road = 0, finishAt = 0; // m: the road's length, the finish line's distance along it
    float startAt = 0;            // m: the start line's distance along the road
    float faketimer = 0;
    float bikeFinish = kNever;  // level time the bike crossed the finish line
    float bikeAlong = 0;        // m, where the bike ended
    float firstLead = kNever;   // level time the player first took the lead (after the first second)
    float decided = kNever;     // level time the outcome came
    float topOpponentSpeed = 0; // m/s the catch-up brought the controller's opponent to
    int endPosition = 0;
    std::vector<Racer> opponents;

    float bestOpponent() const {
        float best = kNever;
        for (const auto& o : opponents)
            best = std::min(best, o.finish);
        return best;
    }
};

const char* outcomeNow() {
    gameplay_manger* g = gameplay_manger::instance.get();
    auto up = [](const ObjectRef& r) {
        GameObject* p = r.get();
        return p && p->showing();
    };
    if (gameplay_manger::isComplete || (g && up(g->complete_pnl))) return "completed";
    if (gameplay_manger::isFailed || (g && up(g->fail_pnl))) return "failed";
    return nullptr;
}

// m/s a mover rides at: its start speed until something re-times it, then speed − 15.
float moverSpeed(const game::hoMove& m) {
    if (m.originSpeed <= 0) return m.speed;
    return m.speed == m.originSpeed ? m.speed : m.speed - 15;
}

Report ride(const std::string& scene, float dt, bool trace, float every) {
    app::Options o;
    o.headless = true;
    o.benchmark = true; // adds the autopilot
    o.scene = scene;
    o.dt = dt;
    Report r;
    r.scene = scene;
    auto session = app::Session::open(o, {std::make_unique<NullRenderer>(), false, std::nullopt});
    if (!session) {
        r.outcome = "no scene";
        return r;
    }
    Runtime& rt = session->runtime();
    game::RoadSpline* road = game::Autopilot::findRoad(rt);
    if (!road) {
        r.outcome = "no road";
        return r;
    }
    r.road = road->totalLength();
    if (GameObject* f = rt.findPath("Finish")) r.finishAt = road->nearestPoint(f->position()).distance;
    if (GameObject* st = rt.findPath("Start")) r.startAt = road->nearestPoint(st->position()).distance;
    rt.forEachObject([&](GameObject& g) {
        if (g.compareTag("enemy") && g.getComponent<game::hoMove>()) r.opponents.push_back({&g});
    });

    const double limit = 900;
    float stillSince = -1;
    bool stallTold = false;
    double settledAt = -1;
    float nextTrace = 0;
    while (rt.levelTime() < limit) {
        std::vector<float> before;
        for (auto& op : r.opponents)
            before.push_back(op.along);
        const float step = dt * rt.timeScale(); // the scale this frame runs at
        rt.frame(dt);
        const float now = static_cast<float>(rt.levelTime());
        gameplay_manger* gm = gameplay_manger::instance.get();
        if (!gm) break;
        if (r.faketimer == 0) r.faketimer = gm->faketimer;
        GameObject* bike = rt.findWithTag("Mypalyer");
        if (bike) r.bikeAlong = road->nearestPoint(bike->position()).distance;
        if (gameplay_manger::isFinish && r.bikeFinish == kNever) r.bikeFinish = now;
        if (trace && bike && !gameplay_manger::isFinish && !stallTold) {
            // Where the bike stands still for 3 s: what is around it.
            auto* body = bike->getComponent<RigidBody>();
            bool still = body && glm::length(body->velocity()) < 0.5f && now > 5;
            if (!still)
                stillSince = -1;
            else if (stillSince < 0)
                stillSince = now;
            else if (now - stillSince > 3) {
                stallTold = true;
                auto at = road->nearestPoint(bike->position());
                Vec3 e = bike->eulerAngles();
                std::fprintf(stderr,
                             "  stall at %.1f s: %.0f m along, %.1f m across, %.1f m off the line, "
                             "pitch %.0f heading %.0f roll %.0f; within 15 m:\n",
                             now, at.distance, at.lateral, at.gap, e.x, e.y, e.z);
                rt.forEachObject([&](GameObject& g) {
                    if (&g == bike || !g.showing()) return;
                    if (glm::length(g.position() - bike->position()) > 15) return;
                    if (g.components().empty()) return;
                    std::fprintf(stderr, "    %s [%s]\n", g.path().c_str(), g.tag().c_str());
                });
            }
        }
        if (auto* p = game::Positioning::instance.get()) {
            if (trace && p->position != r.endPosition)
                std::fprintf(stderr, "  %6.2f s  place %d -> %d at %.0f m\n", now, r.endPosition, p->position,
                             r.bikeAlong);
            r.endPosition = p->position;
            if (p->position == 1 && r.firstLead == kNever && now > 1) r.firstLead = now;
        }
        if (auto* enemy = gm->enemy.get())
            if (auto* m = enemy->getComponent<game::hoMove>())
                r.topOpponentSpeed = std::max(r.topOpponentSpeed, moverSpeed(*m));
        for (size_t i = 0; i < r.opponents.size(); ++i) {
            Racer& op = r.opponents[i];
            if (!op.object->showing()) continue;
            op.along = road->nearestPoint(op.object->position()).distance;
            if (step > 0) op.speed = (op.along - before[i]) / step;
            if (op.finish == kNever && op.along >= r.finishAt)
                op.finish = now - (op.along - r.finishAt) / std::max(op.speed, 0.1f);
        }
        if (trace && now >= nextTrace) {
            nextTrace += every;
            std::fprintf(stderr, "  %6.1f s  bike %6.0f m  place %d", now, r.bikeAlong, r.endPosition);
            if (bike) {
                auto at = road->nearestPoint(bike->position());
                Vec3 e = bike->eulerAngles();
                auto* body = bike->getComponent<RigidBody>();
                Vec3 tan = road->tangentAt(at.distance);
                float roadHeading = std::atan2(tan.x, tan.z) * 57.2958f;
                std::fprintf(
                    stderr,
                    " (%.1f m across, %.1f up, %.1f m/s, p %.0f h %.0f r %.0f; road h %.0f, radius %.0f m)",
                    at.lateral, bike->position().y - at.position.y,
                    body ? glm::length(body->velocity()) : 0.0f, e.x, e.y, e.z, roadHeading,
                    1 / std::max(1e-4f, std::abs(road->curvatureAt(at.distance))));
            }
            for (auto& op : r.opponents)
                std::fprintf(stderr, "  %s %6.0f m %5.1f m/s", op.object->name().c_str(), op.along, op.speed);
            std::fprintf(stderr, "\n");
        }
        if (const char* out = outcomeNow(); out && settledAt < 0) {
            r.outcome = out;
            settledAt = now;
            r.decided = now;
        }
        // Once time all but stops behind the panel, project the opponents still on the road.
        if (settledAt >= 0 && (rt.timeScale() < 0.01f || now > settledAt + 5)) break;
    }
    const float now = static_cast<float>(rt.levelTime());
    for (auto& op : r.opponents)
        if (op.finish == kNever && op.speed > 0.1f && op.object->showing()) {
            op.finish = now + (r.finishAt - op.along) / op.speed;
            op.projected = true;
        }
    session->finish();
    return r;
}

std::string seconds(float s) {
    if (s == kNever) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", s);
    return buf;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Rides levels with the autopilot and reports the race against the opponents"};
    std::vector<int> levels;
    float dt = 1.0f / 60.0f;
    bool trace = false;
    float every = 5;
    app.add_option("--level", levels, "levels to ride (1..20); all when none")->check(CLI::Range(1, 20));
    app.add_option("--dt", dt, "fixed frame time, s");
    app.add_flag("--trace", trace, "a line every few seconds of where everyone is, on stderr");
    app.add_option("--every", every, "seconds between trace lines");
    CLI11_PARSE(app, argc, argv);
    if (levels.empty())
        for (int n = 1; n <= 20; ++n)
            levels.push_back(n);

    log::setStderr(false);
    std::printf("| level | road m | course m | bike s | best opponent s | faketimer s | clock margin s | "
                "lead s | par m/s | opponent top m/s | first lead s | decided s | outcome |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : levels) {
        Report r = ride("level" + std::to_string(n), dt, trace, every);
        float best = r.bestOpponent();
        bool projected = std::any_of(r.opponents.begin(), r.opponents.end(),
                                     [&](const Racer& o) { return o.finish == best && o.projected; });
        std::string clock = r.bikeFinish == kNever ? "-" : seconds(r.faketimer - r.bikeFinish);
        std::string lead = (r.bikeFinish == kNever || best == kNever) ? "-" : seconds(best - r.bikeFinish);
        // The bike starts on the start line, which the course puts 40 m into the road.
        std::string par = r.bikeFinish == kNever ? "-" : seconds((r.finishAt - r.startAt) / r.bikeFinish);
        std::printf(
            "| %d | %.0f | %.0f | %s | %s%s | %.0f | %s | %s | %s | %.1f | %s | %s | %s (place %d, ended "
            "at %.0f m) |\n",
            n, r.road, r.finishAt - r.startAt, seconds(r.bikeFinish).c_str(), seconds(best).c_str(),
            projected ? "*" : "", r.faketimer, clock.c_str(), lead.c_str(), par.c_str(), r.topOpponentSpeed,
            seconds(r.firstLead).c_str(), seconds(r.decided).c_str(), r.outcome.c_str(), r.endPosition,
            r.bikeAlong);
        std::fflush(stdout);
    }
    return 0;
}
