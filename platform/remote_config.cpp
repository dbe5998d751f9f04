/*
 * Reads a JSON object's string members into a fresh map that replaces the caller's only on
 * success, so keys absent from the new text disappear.
 */
#include "platform/remote_config.h"

#include <nlohmann/json.hpp>

namespace nb {

bool parse_config_document(std::string_view text,
                           std::map<std::string, std::string, std::less<>>& values) {
  const auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  std::map<std::string, std::string, std::less<>> read;
  for (const auto& [key, value] : doc.items())
    if (value.is_string()) read[key] = value.get<std::string>();
  values = std::move(read);
  return true;
}

}  // namespace nb
