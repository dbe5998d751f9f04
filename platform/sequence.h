// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence CountManager::spawn_obj() {
//     make_item();
//     co_await wait(0.1);                      // virtual seconds
//     co_await wait_until(sound_is_silent);    // tested once per frame; name the lambda first
//   }
//   start_sequence(spawn_obj());
//
// A started sequence runs at once up to its first wait. It never resumes after its owner is
// removed, and stop_sequences() on the owner ends all of them (its delayed calls stay pending).
// g++ 12: do not write a capturing lambda as a temporary inside a co_await expression (it is
// destroyed twice), and do not put co_await inside a braced initializer list.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>

#include "platform/time.h"

namespace nb {

class Component;
class SequenceRunner;

// How a suspended sequence waits; filled by the awaitables below, read by the runner.
struct SequenceWait {
  enum class Kind { Start, Ticks, Frame, EndOfFrame, Condition };
  Kind kind = Kind::Start;
  Tick delay = 0;  // for Ticks: how long, as asked; the runner turns it into `due`
  Tick due = 0;
  std::function<bool()> condition;
};

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    SequenceWait wait;
    SequenceRunner* runner = nullptr;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (m_handle) m_handle.destroy();
  }
  // Hands the coroutine over to whoever runs it.
  Handle release() {
    auto h = m_handle;
    m_handle = nullptr;
    return h;
  }

 private:
  explicit Sequence(Handle handle) : m_handle(handle) {}
  Handle m_handle;
};

namespace detail {

struct WaitAwaitable {
  SequenceWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Resumes in the first frame at least `seconds` of virtual time later (never in this frame).
detail::WaitAwaitable wait(double seconds);
// Resumes in the next frame.
detail::WaitAwaitable next_frame();
// Resumes at the end of the current frame, after updates, timers, tweens and animations.
detail::WaitAwaitable end_of_frame();
// Resumes in the first later frame in which `condition` holds; tested once per frame.
detail::WaitAwaitable wait_until(std::function<bool()> condition);

}  // namespace nb
