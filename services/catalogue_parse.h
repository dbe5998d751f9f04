// The more-apps catalogue's two JSON formats, read into plain records. Nothing here touches the
// scene, so a fuzz target can drive it alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nb::services {

struct Appdata {
  std::string app_name;
  std::string app_short_url;
  std::string app_icon_url;
};
struct JSON_DatClass {
  std::vector<Appdata> otherapps;
};
struct Root {
  std::string ads;
};

// Members by exact name, others ignored, a missing or non-string member read as empty; nothing
// when the text is not a JSON object of that shape. Caps keep a hostile text small; names are
// cleaned and links checked as they are read (outside_text.h), a refused link reading as empty.
std::optional<JSON_DatClass> parse_catalogue(std::string_view text);
std::optional<Root> parse_switch(std::string_view text);
// "1" -> 1; nothing unless the whole text is a decimal integer.
std::optional<long> parse_decimal(std::string_view text);

inline constexpr std::size_t kMaxCatalogueApps = 20;
inline constexpr std::size_t kMaxTextBytes = 64 * 1024;

}  // namespace nb::services
