/*
 * Keeps two lists against one clock: calls waiting by operation name and coroutine tasks. Owners
 * are held by id and looked up again when their work is due, so work whose owner no longer
 * resolves is dropped. A task that has ended or been stopped is first only marked dead, and a
 * sweep later destroys its coroutine frame. running_ tells the other methods that a routine is on
 * the stack, when such a sweep has to wait.
 */
#include "engine/core/scheduler.h"

#include "engine/core/class_desc.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

#include <algorithm>
#include <exception>

namespace tg {

// Rethrowing recovers the type of the current exception. Returning normally takes the coroutine to
// its final suspend point, so the exception does not reach the scheduler's pass.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::errorf("a routine stopped on an exception: {}", e.what());
    } catch (...) {
        log::error("a routine stopped on an exception");
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wake = Routine::promise_type::Wake::Time;
    // The deadline is absolute: a wait of 0.5 begun at clock 10 is over on the first pass that
    // finds the clock at 10.5 or more.
    p.wakeAt = (p.scheduler ? p.scheduler->now() : 0.0) + seconds;
}

Scheduler::~Scheduler() {
    // A task's handle is a raw one, so coroutines still suspended must be destroyed here, along
    // with their locals.
    for (auto& t : tasks_)
        if (t->handle) t->handle.destroy();
}

void Scheduler::invoke(Component& owner, std::string name, float seconds) {
    // Checked at the request, where the caller can still be found; runDue skips an unknown name
    // without a word.
    if (!owner.classDesc().op(name)) {
        log::errorf("{} has no operation \"{}\" to call later; describe it with .op(\"{}\", ...)",
                    owner.classDesc().name, name, name);
        return;
    }
    calls_.push_back({owner.id(), std::move(name), now_ + std::max(0.0f, seconds)});
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view name) {
    std::erase_if(calls_,
                  [&](const Call& c) { return c.owner == owner.id() && (name.empty() || c.name == name); });
}

bool Scheduler::isInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.owner == owner.id() && (name.empty() || c.name == name);
    });
}

void Scheduler::start(Component& owner, Routine routine, std::string name) {
    if (!routine) return;
    auto task = std::make_unique<Task>();
    task->owner = owner.id();
    task->name = std::move(name);
    task->handle = routine.release();
    // Set before the first resume, because a routine that waits at once already reads the clock
    // through it.
    task->handle.promise().scheduler = this;
    Task* raw = task.get();
    tasks_.push_back(std::move(task));
    resume(*raw);
}

void Scheduler::stop(const Component& owner, std::string_view name) {
    for (auto& t : tasks_) {
        if (t->dead || !(t->owner == owner.id()) || (!name.empty() && t->name != name)) continue;
        // Only marked: a routine may stop itself, and destroying a coroutine while it executes is
        // undefined. It runs on to its next suspension and is not resumed again.
        t->dead = true;
        sweepNeeded_ = true;
    }
    if (!running_) sweep();
}

int Scheduler::routineCount(const Component& owner) const {
    return static_cast<int>(std::count_if(tasks_.begin(), tasks_.end(),
                                          [&](auto& t) { return !t->dead && t->owner == owner.id(); }));
}

void Scheduler::forget(const Component& owner) {
    cancelInvoke(owner, {});
    stop(owner, {});
}

bool Scheduler::ready(const Task& t) const {
    const auto& p = t.handle.promise();
    switch (p.wake) {
    case Routine::promise_type::Wake::Frame:
        return true;
    case Routine::promise_type::Wake::Time:
        return now_ >= p.wakeAt;
    case Routine::promise_type::Wake::Until:
        // The condition is tested anew on each pass; an empty one counts as met.
        return !p.until || p.until();
    }
    return true;
}

// Resumes one routine; true when it has ended.
bool Scheduler::resume(Task& task) {
    // A routine may start another, which nests this call. Restoring the outer task keeps running_
    // set until the outermost one returns.
    Task* outer = running_;
    running_ = &task;
    task.handle.resume();
    running_ = outer;
    if (task.handle.done()) {
        task.dead = true;
        sweepNeeded_ = true;
    }
    if (!running_) sweep();
    return task.dead;
}

void Scheduler::sweep() {
    if (!sweepNeeded_) return;
    sweepNeeded_ = false;
    std::erase_if(tasks_, [](std::unique_ptr<Task>& t) {
        if (!t->dead) return false;
        if (t->handle) t->handle.destroy();
        t->handle = {};
        return true;
    });
}

void Scheduler::runDue(const std::function<bool(const Component&)>& gone) {
    // Calls made while running wait for a later frame, even with no delay.
    std::vector<Call> due;
    // The split keeps the order of request, not of due time: at clock 2.0, a call due at 1.9 that
    // was asked for first runs ahead of one due at 1.5.
    std::vector<Call> later;
    for (auto& c : calls_)
        (c.dueAt <= now_ ? due : later).push_back(std::move(c));
    calls_ = std::move(later);
    for (auto& c : due) {
        Component* owner = componentSlots().get(c.owner);
        if (!owner || (gone && gone(*owner))) continue;
        if (const OpDesc* op = owner->classDesc().op(c.name)) op->call(*owner, {});
    }

    // Routines started during this pass wait for the next frame.
    std::vector<Task*> snapshot;
    // A routine may start others and so grow tasks_; the pointers survive that because each Task
    // is its own heap object.
    snapshot.reserve(tasks_.size());
    for (auto& t : tasks_)
        snapshot.push_back(t.get());
    for (Task* t : snapshot) {
        // A routine may have stopped another: the stopped one stays in tasks_ marked dead until the sweep.
        if (t->dead) continue;
        Component* owner = componentSlots().get(t->owner);
        if (!owner || (gone && gone(*owner))) {
            t->dead = true;
            sweepNeeded_ = true;
            continue;
        }
        if (ready(*t)) {
            Task* outer = running_;
            // While this is set, stop only marks tasks. A sweep here would free tasks the snapshot
            // still points to.
            running_ = t;
            t->handle.resume();
            running_ = outer;
            if (t->handle.done()) {
                t->dead = true;
                sweepNeeded_ = true;
            }
        }
    }
    sweep();
}

} // namespace tg
