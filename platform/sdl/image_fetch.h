// Picture downloads on the desktop: the bytes over https (libcurl, size cap, time-out, redirects
// kept to https), decoded from memory with SDL_image within a pixel limit, stored as a sprite, all
// on a worker thread; the answer reaches the frame loop through the mailbox.
#pragma once

#include <cstddef>

#include "platform/image_downloads.h"
#include "platform/net/http.h"
#include "platform/online.h"

namespace nb::sdl {

// Decodes an image file held in memory; false with a reason when it is not a picture SDL_image
// reads or is larger than `max_pixels`.
bool decode_picture(const std::string& bytes, std::size_t max_pixels, ImageStore::Picture& out,
                    std::string& error);

class SdlImageDownloads : public ImageDownloads {
 public:
  struct Options {
    std::size_t max_bytes = 1 << 20;
    std::size_t max_pixels = 1024 * 1024;
    double timeout_seconds = 10;
    int max_redirects = 3;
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
