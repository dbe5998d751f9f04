// Pictures downloaded from the web, made into sprites the renderer can draw. The download and
// decoding run off the frame loop; the answer arrives in the frame loop through the mailbox.
#pragma once

#include <functional>
#include <string>

namespace nb {

class ImageDownloads {
 public:
  virtual ~ImageDownloads() = default;
  // On success `sprite` names the new sprite and `error` is empty; otherwise `sprite` is empty
  // and `error` says why in one line.
  using Done = std::function<void(const std::string& sprite, const std::string& error)>;
  virtual void download(const std::string& url, Done done) = 0;
};

}  // namespace nb

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace nb {

// Decoded pictures that did not come with the game, by sprite name; the renderer draws them like
// any other sprite. Filled by download threads, read by the renderer: the only locked part.
class ImageStore {
 public:
  struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // row by row, 0xAARRGGBB
  };
  // Stores a picture under a new name ("download:1", "download:2", ...); a picture already held
  // keeps its name, so that downloading the same icons on every visit does not grow the store.
  std::string add(Picture picture);
  std::shared_ptr<const Picture> find(std::string_view sprite) const;
  static bool is_stored_name(std::string_view sprite) { return sprite.rfind(kPrefix, 0) == 0; }
  // The one store of the process.
  static ImageStore& shared();

  static constexpr std::string_view kPrefix = "download:";

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<const Picture>, std::less<>> m_pictures;
  std::multimap<std::size_t, std::string> m_by_hash;
  int m_next = 1;
};

}  // namespace nb
