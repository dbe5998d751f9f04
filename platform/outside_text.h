// Text and links from outside the game (push messages, the app catalogue) are cleaned here, once,
// where they enter, so that every screen, notification and device meets only what is safe to show
// a child or hand to a browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nb {

// Drops control characters (C0 with NUL, DEL, C1), the bidirectional embeddings, overrides and
// isolates, and bytes that are not UTF-8; a tab or line break becomes a space. Cut at a character
// boundary to at most `max_bytes`.
inline constexpr std::size_t kMaxOutsideText = 1024;
std::string clean_text(std::string_view text, std::size_t max_bytes = kMaxOutsideText);

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no surrogate), with its
// code point; 0 when the bytes there are not one.
std::size_t utf8_sequence(std::string_view text, std::size_t at, std::uint32_t& code_point);

// The link itself when it is an http or https address with a host, of visible characters only
// and at most 2048 bytes; empty otherwise.
std::string checked_link(std::string_view url);

}  // namespace nb
