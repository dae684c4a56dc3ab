#pragma once
// Timed routines: C++20 coroutines owned by a component. Inside one:
//   co_await wait(3.0);          // seconds of scaled time; stalls while the time scale is 0
//   co_await until([&]{ ... });  // checked once a frame
//   co_await nextFrame();
// A routine ends with its component, when its object is hidden, or when stopped by name.
#include <coroutine>
#include <functional>
#include <utility>

namespace tg {

class Scheduler;

class Routine {
public:
    struct promise_type {
        enum class Wake { Frame, Time, Until };
        Scheduler* scheduler = nullptr;
        Wake wake = Wake::Frame;
        double wakeAt = 0;
        std::function<bool()> until;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) {
        h.promise().wake = Routine::promise_type::Wake::Until;
        h.promise().until = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wake = Routine::promise_type::Wake::Frame;
    }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled time.
inline WaitSeconds wait(double seconds) {
    return WaitSeconds{seconds};
}
// Waits until the predicate holds; checked once a frame.
inline WaitUntil until(std::function<bool()> predicate) {
    return WaitUntil{std::move(predicate)};
}
// Waits for the next frame.
inline NextFrame nextFrame() {
    return {};
}

} // namespace tg
