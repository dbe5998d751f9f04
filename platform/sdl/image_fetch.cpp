/*
 * Fetches a picture by URL on a worker thread and turns it into a sprite in the image store. A
 * response body passes through the header check, then the decoder, then the store, and a failure
 * at one step skips the rest. The result goes back as a sprite name or an error text, through a
 * callback posted to the mailbox rather than called on the worker.
 */
#include "platform/sdl/image_fetch.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

namespace nb::sdl {

bool picture_size(std::string_view bytes, std::uint32_t& width, std::uint32_t& height) {
  // The signature, then the header chunk, which must come first: length 13, "IHDR".
  static constexpr std::string_view kStart("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // 33 bytes is the signature (8) plus the whole header chunk: length 4, type 4, data 13, checksum
  // 4. The reads below therefore stay in bounds.
  if (bytes.size() < 33 || bytes.substr(0, 16) != kStart) return false;
  const auto word = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    // Big-endian: bytes 00 00 01 2C give 300. Without the unsigned cast, a byte from 0x80 up could
    // sign-extend and spoil the higher bits.
    for (std::size_t k = at; k < at + 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[k]);
    return v;
  };
  width = word(16);
  height = word(20);
  return true;
}

bool decode_picture(const std::string& bytes, std::size_t max_pixels, ImageStore::Picture& out,
                    std::string& error) {
  // Measured before anything is decoded: a header of a few bytes can claim terabytes of pixels.
  std::uint32_t width = 0, height = 0;
  if (!picture_size(bytes, width, height)) {
    error = "not a picture (only PNG is read)";
    return false;
  }
  // Multiplied in 64 bits, since 65536 x 65536 would wrap to 0 in 32 and pass the limit.
  if (width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height > static_cast<std::uint64_t>(max_pixels)) {
    error = "picture of " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than " + std::to_string(max_pixels) + " pixels";
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  // As PNG only, so that no other decoder guesses at the bytes.
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, "PNG");
  // Nothing to close here: the 1 passed above makes the loader close `rw` on failure too.
  if (!loaded) {
    error = std::string("not a picture (") + IMG_GetError() + ")";
    return false;
  }
  const auto pixels = static_cast<std::size_t>(loaded->w) * static_cast<std::size_t>(loaded->h);
  // Checked again on the real surface, because `pixels` sizes the output buffer.
  if (loaded->w <= 0 || loaded->h <= 0 || pixels > max_pixels) {
    error = "picture of " + std::to_string(loaded->w) + "x" + std::to_string(loaded->h) +
            " is larger than " + std::to_string(max_pixels) + " pixels";
    SDL_FreeSurface(loaded);
    return false;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    error = SDL_GetError();
    return false;
  }
  out.width = argb->w;
  out.height = argb->h;
  out.argb.resize(pixels);
  // Row by row, since a surface's pitch may exceed width * 4 while the output has no padding.
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(out.argb.data() + static_cast<std::size_t>(y) * argb->w,
                static_cast<const char*>(argb->pixels) + static_cast<std::size_t>(y) * argb->pitch,
                static_cast<std::size_t>(argb->w) * 4);
  SDL_FreeSurface(argb);
  return true;
}

SdlImageDownloads::SdlImageDownloads(Mailbox& mailbox, Options options, ImageStore& store)
    : m_mailbox(mailbox), m_options(options), m_store(store), m_workers(options.max_running) {}

void SdlImageDownloads::download(const std::string& url, Done done) {
  // Weak, so a queued answer doesn't keep the flag alive. It is tested when the mailbox runs the
  // answer, and `done` is dropped if this object has gone by then.
  std::weak_ptr<bool> alive = m_alive;
  m_workers.run([this, url, done = std::move(done), alive]() mutable {
    net::HttpRequest request;
    request.url = url;
    request.max_bytes = m_options.max_bytes;
    request.timeout_seconds = m_options.timeout_seconds;
    request.max_redirects = m_options.max_redirects;
    request.cancel = m_workers.cancel();
    const net::HttpResponse response = net::http_get(request);
    std::string sprite, error;
    ImageStore::Picture picture;
    if (!response.ok) {
      error = response.error;
    } else if (response.status != 200) {
      error = "the server answered " + std::to_string(response.status);
    } else if (decode_picture(response.body, m_options.max_pixels, picture, error)) {
      sprite = m_store.add(std::move(picture));
    }
    if (!error.empty()) error = "Icon download failed (" + url + "): " + error;
    // SDL keeps this thread's error text in storage of the thread's own; the thread ends here.
    SDL_TLSCleanup();
    m_mailbox.post([done = std::move(done), sprite, error, alive] {
      if (!alive.expired()) done(sprite, error);
    });
  });
}

}  // namespace nb::sdl
