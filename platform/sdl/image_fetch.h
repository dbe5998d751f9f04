// Picture downloads on the desktop: the bytes over https (libcurl, size cap, time-out, redirects
// kept to https), measured from their header and decoded from memory with SDL_image only when
// within a pixel limit, stored as a sprite, all on a few worker threads (so that twenty icons do
// not add twenty decodes' memory); the answer reaches the frame loop through the mailbox.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/image_downloads.h"
#include "platform/net/http.h"
#include "platform/online.h"

namespace nb::sdl {

// The width and height a PNG's header claims; false when the bytes do not start as a PNG.
bool picture_size(std::string_view bytes, std::uint32_t& width, std::uint32_t& height);

// Decodes a PNG held in memory; false with a reason when it is not one or its header claims more
// than `max_pixels`, which is checked before any pixel buffer exists.
bool decode_picture(const std::string& bytes, std::size_t max_pixels, ImageStore::Picture& out,
                    std::string& error);

class SdlImageDownloads : public ImageDownloads {
 public:
  struct Options {
    std::size_t max_bytes = 1 << 20;
    std::size_t max_pixels = 1024 * 1024;
    double timeout_seconds = 10;
    int max_redirects = 3;
    // Downloads running at once; more wait in line.
    std::size_t max_running = 4;
  };
  SdlImageDownloads(Mailbox& mailbox, Options options, ImageStore& store = ImageStore::shared());
  void download(const std::string& url, Done done) override;

 private:
  Mailbox& m_mailbox;
  Options m_options;
  ImageStore& m_store;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // Last: waits for the threads that use the members above.
  net::Workers m_workers;
};

}  // namespace nb::sdl
