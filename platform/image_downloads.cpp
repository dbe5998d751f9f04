#include "platform/image_downloads.h"

namespace nb {

std::string ImageStore::add(Picture picture) {
  std::lock_guard lock(m_mutex);
  std::string name = std::string(kPrefix) + std::to_string(m_next++);
  m_pictures[name] = std::make_shared<const Picture>(std::move(picture));
  return name;
}

std::shared_ptr<const ImageStore::Picture> ImageStore::find(std::string_view sprite) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_pictures.find(sprite);
  return it == m_pictures.end() ? nullptr : it->second;
}

ImageStore& ImageStore::shared() {
  static ImageStore store;
  return store;
}

}  // namespace nb
