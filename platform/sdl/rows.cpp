/*
 * Scales an image as its rows arrive, and decodes a PNG into rows of the same 32-bit layout. The
 * scaler works out its column and row weights once; each source row then completes the output rows
 * waiting for it, mixed vertically and then horizontally. The decoder vets the header and sets its
 * conversions on construction, and rows are then pulled in order. The two halves share no state.
 */
#include "platform/sdl/rows.h"

#ifdef NUMBLOOM_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace nb::sdl {

// Positions never decrease, which lets add() stop at the first output row that must wait. From 4
// to 2 texels, step is 2.0 and at starts at 0.5, giving indexes 0 and 2, each with frac 64: plain
// averages of pairs. dst must not be zero.
std::vector<LinearRows::Tap> LinearRows::taps(int src, int dst) {
  // Fixed point with 16 fraction bits; texel centres meet at half a texel, rounded as SDL does,
  // and the weights keep 7 bits.
  const auto step = static_cast<std::int32_t>((static_cast<std::uint32_t>(src) << 16) /
                                              static_cast<std::uint32_t>(dst));
  std::int32_t at =
      static_cast<std::int32_t>((static_cast<std::int64_t>(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
  std::vector<Tap> out(static_cast<std::size_t>(dst));
  for (Tap& t : out) {
    if (at < 0) {
      t = {0, 0, true};
    } else if (const int index = at >> 16; index > src - 2) {
      // Without a right-hand neighbour the last texel stands alone; a source of one texel always
      // ends here or in the branch above.
      t = {src - 1, 0, true};
    } else {
      t = {index, (at >> 9) & 127, false};
    }
    at += step;
  }
  return out;
}

// The surface is held but not owned, so it must outlive this object.
LinearRows::LinearRows(int src_w, int src_h, SDL_Surface* out)
    : m_src_w(src_w),
      m_src_h(src_h),
      m_out(out),
      m_cols(taps(src_w, out->w)),
      m_rows(taps(src_h, out->h)),
      m_last(static_cast<std::size_t>(src_w)),
      m_mixed(static_cast<std::size_t>(src_w) * 4) {}

void LinearRows::add(const Uint32* row) {
  const int y = m_next_in++;
  const auto* now = reinterpret_cast<const Uint8*>(row);
  const auto* before = reinterpret_cast<const Uint8*>(m_last.data());
  for (; m_next_out < static_cast<int>(m_rows.size()); ++m_next_out) {
    const Tap& t = m_rows[static_cast<std::size_t>(m_next_out)];
    const int second = t.pad ? t.index : t.index + 1;
    if (second > y) break;
    // A tap whose first row is the current one is a pad with frac 0; otherwise its first row is
    // the one before. From 2 rows to 4, row 0 completes output 0 and row 1 the other three.
    write(m_next_out, t.index == y ? now : before, now, t.frac);
  }
  // Copied only after the loop, which still reads the previous row from m_last.
  if (y + 1 < m_src_h) std::copy(row, row + m_src_w, m_last.begin());
}

void LinearRows::write(int y, const Uint8* r0, const Uint8* r1, int frac) {
  // Both ways at once without rounding between them, as the vectorised scaler does: the rows
  // mixed at 7 bits, then the texels, 14 bits dropped at the end.
  const std::size_t n = m_mixed.size();
  const unsigned f1 = static_cast<unsigned>(frac), f0 = 128 - f1;
  // At most 128 * 255 = 32640, so the sum fits 16 bits.
  for (std::size_t i = 0; i < n; ++i)
    m_mixed[i] = static_cast<std::uint16_t>(f0 * r0[i] + f1 * r1[i]);
  auto* out = static_cast<Uint8*>(m_out->pixels) + static_cast<std::size_t>(y) * m_out->pitch;
  for (const Tap& t : m_cols) {
    const std::uint16_t* a = &m_mixed[static_cast<std::size_t>(t.index) * 4];
    // A pad reuses its own texel, as a + 4 would pass the end at the last column.
    const std::uint16_t* b = t.pad ? a : a + 4;
    const unsigned w1 = static_cast<unsigned>(t.frac), w0 = 128 - w1;
    for (int c = 0; c < 4; ++c) out[c] = static_cast<Uint8>((w0 * a[c] + w1 * b[c]) >> 14);
    out += 4;
  }
}

#ifdef NUMBLOOM_LIBPNG

struct PngRows::Png {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Copes with a constructor that stopped at any stage.
  ~Png() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

namespace {

[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

PngRows::PngRows(const std::string& path) : m_png(std::make_unique<Png>()) {
  Png& p = *m_png;
  p.file = std::fopen(path.c_str(), "rb");
  if (!p.file) return;
  p.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  if (!p.png) return;
  p.info = png_create_info_struct(p.png);
  if (!p.info) return;
  // libpng leaves by a long jump on a damaged file; nothing here needs unwinding.
  if (setjmp(png_jmpbuf(p.png))) return;
  png_init_io(p.png, p.file);
  png_read_info(p.png, p.info);
  const int type = png_get_color_type(p.png, p.info);
  // A gamma other than the usual one is corrected by the whole read.
  png_fixed_point gamma = 0;
  const bool own_gamma = png_get_gAMA_fixed(p.png, p.info, &gamma) && gamma != 45455 &&
                         !png_get_valid(p.png, p.info, PNG_INFO_sRGB);
  // A tRNS colour key would need alpha that the constant 0xff filler cannot give, and interlaced
  // rows arrive over several passes.
  if (png_get_bit_depth(p.png, p.info) != 8 ||
      (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGB_ALPHA) ||
      png_get_interlace_type(p.png, p.info) != PNG_INTERLACE_NONE ||
      png_get_valid(p.png, p.info, PNG_INFO_tRNS) || own_gamma)
    return;
  m_alpha = type == PNG_COLOR_TYPE_RGB_ALPHA;
  // Bytes in the order of a 0xAARRGGBB word in memory.
  if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    // Little-endian memory holds B, G, R, A, so RGB is swapped and the filler goes last.
    png_set_bgr(p.png);
    if (!m_alpha) png_set_filler(p.png, 0xff, PNG_FILLER_AFTER);
  } else if (m_alpha) {
    png_set_swap_alpha(p.png);
  } else {
    png_set_filler(p.png, 0xff, PNG_FILLER_BEFORE);
  }
  png_read_update_info(p.png, p.info);
  m_w = static_cast<int>(png_get_image_width(p.png, p.info));
  m_h = static_cast<int>(png_get_image_height(p.png, p.info));
  // The row size after conversion must match, or next() would overrun the caller's width() words.
  m_ok = m_w > 0 && m_h > 0 && png_get_rowbytes(p.png, p.info) == static_cast<std::size_t>(m_w) * 4;
}

bool PngRows::next(Uint32* row) {
  if (!m_ok) return false;
  png_structp png = m_png->png;
  // Set again on each call, since the constructor's jump target died with its frame.
  if (setjmp(png_jmpbuf(png))) {
    m_ok = false;
    return false;
  }
  png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
  return true;
}

#else

// Without libpng m_ok stays false, so every file is declined.
struct PngRows::Png {};

PngRows::PngRows(const std::string&) {}

bool PngRows::next(Uint32*) {
  return false;
}

#endif

// Defaulted here because unique_ptr needs the complete Png to delete it.
PngRows::~PngRows() = default;

}  // namespace nb::sdl
