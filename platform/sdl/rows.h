// Pictures a row at a time: read from a PNG and scaled as they come, so that a large picture can
// become its scaled copies without its full source ever being held.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nb::sdl {

// Linear scaling of 32-bit pixels fed a source row at a time, from the first; each output row
// needs two source rows, so only one is kept back. The pixels are those SDL_SoftStretchLinear
// makes on its vectorised paths, so that a copy made either way is the same.
class LinearRows {
 public:
  // Into `out` (32-bit pixels, its own size), from a src_w x src_h source.
  LinearRows(int src_w, int src_h, SDL_Surface* out);
  // The next source row (src_w pixels): every output row it completes is written.
  void add(const Uint32* row);
  bool done() const { return m_next_out >= static_cast<int>(m_rows.size()); }

 private:
  struct Tap {
    int index = 0;     // the first of the two source texels
    int frac = 0;      // the second's weight, of 128
    bool pad = false;  // the edge: the first texel alone
  };
  static std::vector<Tap> taps(int src, int dst);
  void write(int y, const Uint8* r0, const Uint8* r1, int frac);

  int m_src_w, m_src_h;
  SDL_Surface* m_out;
  std::vector<Tap> m_cols, m_rows;
  std::vector<Uint32> m_last;          // the source row before the next
  std::vector<std::uint16_t> m_mixed;  // a source row pair mixed, per byte, times 128
  int m_next_in = 0, m_next_out = 0;
};

// A PNG read a row at a time as 0xAARRGGBB words. Only plain files are taken (8-bit RGB or RGBA,
// not interlaced, no gamma of their own), whose pixels are then exactly those a whole read gives;
// any other is left to the whole read.
class PngRows {
 public:
  explicit PngRows(const std::string& path);
  ~PngRows();
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  // Opened, and a file this reader takes.
  bool ok() const { return m_ok; }
  int width() const { return m_w; }
  int height() const { return m_h; }
  bool has_alpha() const { return m_alpha; }
  // The next row into `row` (width() words); false when the file is damaged.
  bool next(Uint32* row);

 private:
  struct Png;
  std::unique_ptr<Png> m_png;
  bool m_ok = false, m_alpha = false;
  int m_w = 0, m_h = 0;
};

}  // namespace nb::sdl
