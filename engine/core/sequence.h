// Timed sequences: C++20 coroutines owned by a script and resumed by the world.
// `co_await wait(s)` waits game time, `wait_realtime(s)` real time, `next_frame()` one frame.
// A sequence ends after its last step, when its owner's object leaves the active hierarchy,
// or when the scene unloads. Handles are move-only: a copied handle would double-destroy.
#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace br {

enum class WakeKind { next_frame, game_time, real_time };

class Sequence {
 public:
  struct promise_type {
    WakeKind kind = WakeKind::next_frame;
    double amount = 0;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct WaitAwaiter {
  WakeKind kind;
  double amount;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().kind = kind;
    h.promise().amount = amount;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of game time; 0 resumes on the next frame.
inline WaitAwaiter wait(double seconds) { return {WakeKind::game_time, seconds}; }
// Whole seconds; also keeps `wait(0)` from meaning POSIX wait(int*).
inline WaitAwaiter wait(int seconds) { return {WakeKind::game_time, static_cast<double>(seconds)}; }
// Waits `seconds` of real time, whatever the time scale.
inline WaitAwaiter wait_realtime(double seconds) { return {WakeKind::real_time, seconds}; }
inline WaitAwaiter next_frame() { return {WakeKind::next_frame, 0}; }

}  // namespace br
