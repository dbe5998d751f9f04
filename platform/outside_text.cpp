/*
 * Decodes UTF-8 strictly, cleans text with that decoder, and accepts or refuses links whole.
 * clean_text() walks its input one sequence at a time: the decoder's length says how far to step,
 * and 0 means skip one byte and try again.
 */
#include "platform/outside_text.h"

#include <cctype>
#include <cstdint>

namespace nb {

namespace {

bool dropped(std::uint32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||  // C0, DEL, C1
         (cp >= 0x202A && cp <= 0x202E) ||           // embeddings and overrides
         (cp >= 0x2066 && cp <= 0x2069);             // isolates
}

// Only `text` is folded, so `prefix` must be lower case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // Read without a bounds check: `at` must be below text.size(), as the loop in clean_text()
  // ensures.
  const unsigned char c = b(at);
  std::size_t n = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, so the shortest-form test below needs no two-byte
  // case.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(at + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (b(at + k) & 0x3F);
  }
  if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) ||
      cp > 0x10FFFF)
    return 0;
  return n;
}

std::string clean_text(std::string_view text, std::size_t max_bytes) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = utf8_sequence(text, i, cp);
    if (n == 0) {
      ++i;  // not UTF-8: a box on the screen at best
      continue;
    }
    const std::string_view piece =
        cp == '\t' || cp == '\n' || cp == '\r' ? std::string_view(" ") : text.substr(i, n);
    i += n;
    // Tabs and line breaks are also below 0x20; testing the piece first spares them.
    if (piece != " " && dropped(cp)) continue;
    // Stops at the first piece that does not fit: with a limit of 4, "abc" and a two-byte
    // character give "abc".
    if (out.size() + piece.size() > max_bytes) break;
    out += piece;
  }
  return out;
}

std::string checked_link(std::string_view url) {
  if (url.empty() || url.size() > 2048) return {};
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return {};
  for (std::string_view scheme : {"http://", "https://"})
    // The web needs a host: "http:///etc/passwd" is a file in disguise.
    if (starts_with_nocase(url, scheme) && url.size() > scheme.size() && url[scheme.size()] != '/')
      return std::string(url);
  return {};
}

}  // namespace nb
