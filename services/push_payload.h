// The push payload's records: the raw payload's "custom" member is a JSON text whose "a" object
// carries the popup. Nothing here touches the scene, so a fuzz target can drive it alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nb::services {

struct RPL {
  std::string custom;
};
struct A {
  std::string message, title, type, url;
};
struct custom {
  A a;
};

// Nothing unless the text is a JSON object with a string member "custom".
std::optional<RPL> parse_rpl(std::string_view text);
// Nothing unless the text is a JSON object whose member "a" is an object; its missing or
// non-string members read as empty, its texts are cleaned and its link checked (outside_text.h).
std::optional<custom> parse_custom(std::string_view text);

}  // namespace nb::services
