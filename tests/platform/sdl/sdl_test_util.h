// Helpers for the front-end tests: made-up assets in a temporary folder and pixel reading.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/sdl/renderer.h"

namespace nb::sdl::test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline Rgb pixel(const SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  std::memcpy(&v, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}

inline bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A fresh folder laid out like the built assets (images/, fonts/), removed at the end.
class TempAssets {
 public:
  TempAssets() {
    static int counter = 0;
    m_dir = std::filesystem::temp_directory_path() /
            ("numbloom_sdl_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(m_dir / "images");
    std::filesystem::create_directories(m_dir / "fonts");
    std::filesystem::create_directories(m_dir / "audio");
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string dir() const { return m_dir.string(); }
  std::filesystem::path path() const { return m_dir; }

  // Saves a w x h image whose texel (x, y) has the colour `at` gives (0xAARRGGBB).
  void image(const std::string& name, int w, int h,
             const std::function<Uint32(int, int)>& at) const {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = at(x, y);
    IMG_SavePNG(s.get(), (m_dir / "images" / (name + ".png")).c_str());
  }
  void solid(const std::string& name, int w, int h, Uint32 argb) const {
    image(name, w, h, [argb](int, int) { return argb; });
  }
  // Copies the real fonts in, when the built assets have them.
  bool copy_fonts(const std::string& from) const {
    std::error_code ec;
    for (const char* f : {"Andika-Bold.ttf", "Andika-Regular.ttf"})
      std::filesystem::copy_file(std::filesystem::path(from) / "fonts" / f, m_dir / "fonts" / f,
                                 ec);
    return !ec;
  }

 private:
  std::filesystem::path m_dir;
};

// A renderer kept across frames on its own target, as the window keeps one.
struct Target {
  SurfacePtr surface;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  Target(int w, int h, const std::string& assets, bool copies_off_loop = false)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
        sdl(SDL_CreateSoftwareRenderer(surface.get())) {
    Renderer::Options options;
    options.target = surface.get();  // as the window draws
    options.copies_off_loop = copies_off_loop;
    renderer = std::make_unique<Renderer>(sdl, assets, nullptr, options);
  }
  ~Target() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
  }
};

inline DrawItem image(std::string sprite, Rect rect) {
  DrawItem d;
  d.sprite = std::move(sprite);
  d.rect = rect;
  return d;
}

constexpr Uint32 kRed = 0xffff0000, kBlue = 0xff0000ff, kGreen = 0xff00ff00, kWhite = 0xffffffff;

}  // namespace nb::sdl::test
