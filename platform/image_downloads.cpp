/*
 * Stores pictures under generated sprite names and gives a picture equal to a held one the
 * existing name, with one mutex guarding the maps and the counter.
 */
#include "platform/image_downloads.h"

#include <functional>

namespace nb {

std::string ImageStore::add(Picture picture) {
  const std::string_view bytes(reinterpret_cast<const char*>(picture.argb.data()),
                               picture.argb.size() * sizeof(std::uint32_t));
  const std::size_t hash = std::hash<std::string_view>{}(bytes) ^ std::hash<int>{}(picture.width);
  std::lock_guard lock(m_mutex);
  const auto [first, last] = m_by_hash.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    // Different pictures can share a hash, so only the full comparison decides that two are the
    // same.
    const Picture& held = *m_pictures[it->second];
    if (held.width == picture.width && held.height == picture.height && held.argb == picture.argb)
      return it->second;
  }
  std::string name = std::string(kPrefix) + std::to_string(m_next++);
  m_pictures[name] = std::make_shared<const Picture>(std::move(picture));
  m_by_hash.emplace(hash, name);
  return name;
}

std::shared_ptr<const ImageStore::Picture> ImageStore::find(std::string_view sprite) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_pictures.find(sprite);
  // The returned shared pointer keeps the picture alive after the lock is released.
  return it == m_pictures.end() ? nullptr : it->second;
}

ImageStore& ImageStore::shared() {
  static ImageStore store;
  return store;
}

}  // namespace nb
