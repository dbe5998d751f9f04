// A cache whose entries age in frames: whatever was not used for a while is released, so texts
// that came and went (a counter ticking, a label during a size tween) do not pile up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace nb::sdl {

template <class Key, class Value>
class FrameCache {
 public:
  using Release = std::function<void(Value&)>;

  // `max_idle_frames`: an entry unused for more frames than this goes at the next sweep.
  // `max_cost`: total cost kept at most (0 for no bound); the least recently used go first.
  FrameCache(std::uint64_t max_idle_frames, std::size_t max_cost, Release release)
      : m_max_idle(max_idle_frames), m_max_cost(max_cost), m_release(std::move(release)) {}
  ~FrameCache() { clear(); }
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;

  // Marks the start of a frame and releases what has been idle too long.
  void begin_frame() {
    ++m_frame;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (m_frame - it->second.used > m_max_idle)
        it = erase(it);
      else
        ++it;
    }
  }

  // The value for `key`, marked as used this frame; null when absent.
  Value* find(const Key& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    it->second.used = m_frame;
    return &it->second.value;
  }

  // Calls `visit(key, value)` for the entries from `from` on, in key order, until it returns false.
  // Nothing is marked as used.
  template <class Visit>
  void visit_from(const Key& from, Visit visit) {
    for (auto it = m_entries.lower_bound(from); it != m_entries.end(); ++it)
      if (!visit(it->first, it->second.value)) return;
  }

  // Stores a value (replacing any under the same key) and returns it. If the total cost goes over
  // the bound, the least recently used other entries are released first; the new one stays even
  // when it alone is over the bound, since the frame being drawn needs it.
  Value& insert(const Key& key, Value value, std::size_t cost = 1) {
    if (auto it = m_entries.find(key); it != m_entries.end()) erase(it);
    auto [it, inserted] = m_entries.emplace(key, Entry{std::move(value), m_frame, cost});
    (void)inserted;
    m_cost += cost;
    while (m_max_cost && m_cost > m_max_cost && m_entries.size() > 1) {
      auto oldest = m_entries.end();
      for (auto e = m_entries.begin(); e != m_entries.end(); ++e)
        if (e != it && (oldest == m_entries.end() || e->second.used < oldest->second.used))
          oldest = e;
      erase(oldest);
    }
    return it->second.value;
  }

  // Releases every entry not used since the last begin_frame.
  void release_unused() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second.used != m_frame)
        it = erase(it);
      else
        ++it;
    }
  }

  void clear() {
    while (!m_entries.empty()) erase(m_entries.begin());
  }

  std::size_t size() const { return m_entries.size(); }
  std::size_t cost() const { return m_cost; }

 private:
  struct Entry {
    Value value;
    std::uint64_t used;
    std::size_t cost;
  };
  using Map = std::map<Key, Entry>;

  typename Map::iterator erase(typename Map::iterator it) {
    if (m_release) m_release(it->second.value);
    m_cost -= it->second.cost;
    return m_entries.erase(it);
  }

  std::uint64_t m_max_idle;
  std::size_t m_max_cost;
  Release m_release;
  Map m_entries;
  std::uint64_t m_frame = 0;
  std::size_t m_cost = 0;
};

}  // namespace nb::sdl
