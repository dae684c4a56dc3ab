#pragma once
// Deferred calls by name and timed routines, both waiting in scaled time. Each belongs to a component and
// ends with it; routines also end when its object is hidden.
#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Scaled seconds since the runtime began.
    double now() const { return now_; }
    void advance(double scaledSeconds) { now_ += scaledSeconds; }

    void invoke(Component& owner, std::string name, float seconds);
    // Empty name cancels every call of the component.
    void cancelInvoke(const Component& owner, std::string_view name);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // Takes the routine and runs it at once up to its first wait.
    void start(Component& owner, Routine routine, std::string name);
    // Empty name stops every routine of the component.
    void stop(const Component& owner, std::string_view name);
    int routineCount(const Component& owner) const;
    // Forgets everything of a component that is going away.
    void forget(const Component& owner);

    // Runs the calls and routines whose wait is over, in the order they were made. Those of a component for
    // which `gone` holds (its scene is on its way out) are dropped instead: a call made in the leaving scene
    // must not reach into the next one (a stop of time, say).
    void runDue(const std::function<bool(const Component&)>& gone = {});

private:
    struct Call {
        Component::Id owner;
        std::string name;
        double dueAt;
    };
    struct Task {
        Component::Id owner;
        std::string name;
        Routine::Handle handle;
        bool dead = false;
    };
    bool resume(Task& task);
    bool ready(const Task& task) const;
    void sweep();

    double now_ = 0;
    std::vector<Call> calls_;
    std::vector<std::unique_ptr<Task>> tasks_;
    Task* running_ = nullptr;
    bool sweepNeeded_ = false;
};

} // namespace tg
