// Runs the timed sequences of all components. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace nb {

class SequenceRunner {
 public:
  explicit SequenceRunner(const Tick* now, const std::uint64_t* frame)
      : m_now(now), m_frame(frame) {}
  ~SequenceRunner();

  // Runs the sequence at once up to its first wait, then keeps it.
  void start(Component& owner, Sequence sequence);
  void stop(const Component& owner);
  // Resumes every sequence whose wait (other than end-of-frame) is over; returns how many.
  std::size_t resume_due();
  // Resumes the sequences waiting for the end of this frame; returns how many.
  std::size_t resume_end_of_frame();
  std::size_t size() const;
  // Some sequence waits for a frame, the end of a frame or a condition (tested every frame).
  bool wants_frame() const;
  // When the earliest timed wait is over; kNever if none.
  Tick next_due() const;

 private:
  struct Entry {
    std::weak_ptr<Component> owner;
    const Component* owner_key = nullptr;
    Sequence::Handle handle;
    std::uint64_t frame = 0;  // frame in which it last suspended
    bool dead = false;
  };
  void resume(Entry& entry);
  void sweep();
  bool owner_alive(const Entry& entry) const;

  const Tick* m_now;
  const std::uint64_t* m_frame;
  std::vector<std::unique_ptr<Entry>> m_entries;
  int m_depth = 0;  // nested resumes in progress: destruction waits until it is 0
};

}  // namespace nb
