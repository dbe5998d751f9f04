/*
 * Builds the wait descriptions that sequences co_await and runs the suspended sequences. Awaiting
 * stores a SequenceWait in the coroutine's promise, and the runner reads it to decide when to
 * resume. resume_due handles timed, next-frame and condition waits, while resume_end_of_frame
 * handles the rest. Ended sequences are only marked dead at first; sweep destroys them once no
 * resume or pass is in progress.
 */
#include "platform/sequence.h"

#include <algorithm>

#include "platform/sequence_runner.h"

namespace nb {

detail::WaitAwaitable wait(double seconds) {
  // Only the length is stored, as there is no clock here; SequenceRunner::resume turns it into a
  // due time. A zero or negative wait still lasts until the next frame.
  SequenceWait w;
  w.kind = SequenceWait::Kind::Ticks;
  w.delay = ticks_from_seconds(seconds);
  return {std::move(w)};
}

detail::WaitAwaitable next_frame() {
  SequenceWait w;
  w.kind = SequenceWait::Kind::Frame;
  return {std::move(w)};
}

detail::WaitAwaitable end_of_frame() {
  SequenceWait w;
  w.kind = SequenceWait::Kind::EndOfFrame;
  return {std::move(w)};
}

detail::WaitAwaitable wait_until(std::function<bool()> condition) {
  SequenceWait w;
  w.kind = SequenceWait::Kind::Condition;
  w.condition = std::move(condition);
  return {std::move(w)};
}

SequenceRunner::~SequenceRunner() {
  for (auto& e : m_entries)
    if (e->handle) e->handle.destroy();
}

bool SequenceRunner::owner_alive(const Entry& entry) const {
  auto owner = entry.owner.lock();
  return owner && !owner->removed();
}

void SequenceRunner::start(Component& owner, Sequence sequence) {
  auto entry = std::make_unique<Entry>();
  entry->owner = owner.weak_from_this();
  entry->owner_key = &owner;
  // From here the entry owns the coroutine, and sweep or the destructor destroys it.
  entry->handle = sequence.release();
  entry->handle.promise().runner = this;
  // Stays valid if the sequence starts others while it runs: the vector may grow, but each Entry
  // has its own heap allocation.
  Entry& ref = *entry;
  m_entries.push_back(std::move(entry));
  resume(ref);
  sweep();
}

void SequenceRunner::resume(Entry& entry) {
  ++m_depth;
  entry.handle.resume();
  --m_depth;
  if (entry.handle.done()) {
    entry.dead = true;
    return;
  }
  // Marks the frame of this suspension, so resume_due will not resume the sequence again until a
  // later frame.
  entry.frame = *m_frame;
  auto& wait = entry.handle.promise().wait;
  // At 60 frames per second, wait(0.1) is 720000 ticks, due 6 frames of 120000 ticks from now.
  if (wait.kind == SequenceWait::Kind::Ticks) wait.due = *m_now + wait.delay;
}

void SequenceRunner::stop(const Component& owner) {
  // Only marks, since a sequence may stop its own owner and a running coroutine must not be
  // destroyed.
  for (auto& e : m_entries)
    if (e->owner_key == &owner) e->dead = true;
  sweep();
}

std::size_t SequenceRunner::resume_due() {
  // Sequences started while this pass runs are not in it: their first wait began this frame.
  const std::size_t count = m_entries.size();
  std::size_t resumed = 0;
  // Holds off sweep for the whole pass, so that nothing called from here can erase entries and
  // shift the indexes.
  ++m_depth;
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *m_entries[i];
    if (e.dead) continue;
    if (!owner_alive(e)) {
      e.dead = true;
      continue;
    }
    if (e.frame >= *m_frame) continue;
    const auto& wait = e.handle.promise().wait;
    bool ready = false;
    switch (wait.kind) {
      case SequenceWait::Kind::Start:
      case SequenceWait::Kind::Frame:
        ready = true;
        break;
      case SequenceWait::Kind::Ticks:
        ready = *m_now >= wait.due;
        break;
      case SequenceWait::Kind::Condition:
        // An empty function counts as true, so such a wait ends in the next frame.
        ready = !wait.condition || wait.condition();
        break;
      case SequenceWait::Kind::EndOfFrame:
        ready = false;
        break;
    }
    // The condition may have stopped this very sequence.
    if (ready && !e.dead && owner_alive(e)) {
      resume(e);
      ++resumed;
    }
  }
  --m_depth;
  sweep();
  return resumed;
}

std::size_t SequenceRunner::resume_end_of_frame() {
  const std::size_t count = m_entries.size();
  std::size_t resumed = 0;
  ++m_depth;
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *m_entries[i];
    if (e.dead || e.handle.promise().wait.kind != SequenceWait::Kind::EndOfFrame) continue;
    if (!owner_alive(e)) {
      e.dead = true;
      continue;
    }
    resume(e);
    ++resumed;
  }
  --m_depth;
  sweep();
  return resumed;
}

bool SequenceRunner::wants_frame() const {
  // Timed waits are left out because next_due reports when they end.
  for (auto& e : m_entries)
    if (!e->dead && e->handle.promise().wait.kind != SequenceWait::Kind::Ticks) return true;
  return false;
}

Tick SequenceRunner::next_due() const {
  Tick due = kNever;
  for (auto& e : m_entries) {
    const auto& wait = e->handle.promise().wait;
    if (!e->dead && wait.kind == SequenceWait::Kind::Ticks) due = std::min(due, wait.due);
  }
  return due;
}

void SequenceRunner::sweep() {
  // Some sequence or pass is still running; the outermost caller sweeps when it finishes.
  if (m_depth > 0) return;
  std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) {
    if (!e->dead) return false;
    e->handle.destroy();
    return true;
  });
}

std::size_t SequenceRunner::size() const {
  std::size_t n = 0;
  for (auto& e : m_entries)
    if (!e->dead) ++n;
  return n;
}

}  // namespace nb
