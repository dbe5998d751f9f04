// Reading records out of JSON texts that came from the network: an object within a size cap, and
// string members that read as empty when missing, of another type or too long.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/outside_text.h"

namespace nb::services {

inline std::optional<nlohmann::json> parse_object(std::string_view text, std::size_t max_bytes) {
  if (text.size() > max_bytes) return std::nullopt;
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

inline std::string string_member(const nlohmann::json& object, const char* name,
                                 std::size_t max_bytes = 4096) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  std::string value = it->get<std::string>();
  return value.size() <= max_bytes ? value : std::string();
}

// A member meant to be shown (outside_text.h), and one meant to be opened.
inline std::string text_member(const nlohmann::json& object, const char* name,
                               std::size_t max_bytes = 4096) {
  return clean_text(string_member(object, name, max_bytes));
}
inline std::string link_member(const nlohmann::json& object, const char* name,
                               std::size_t max_bytes = 4096) {
  return checked_link(string_member(object, name, max_bytes));
}

}  // namespace nb::services
