#include "services/catalogue_parse.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace nb::services {

namespace {

std::string string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return {};
  std::string value = it->get<std::string>();
  // Names and links longer than this are not what a catalogue holds.
  if (value.size() > 2048) return {};
  return value;
}

std::optional<nlohmann::json> parse_object(std::string_view text) {
  if (text.size() > kMaxTextBytes) return std::nullopt;
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

}  // namespace

std::optional<JSON_DatClass> parse_catalogue(std::string_view text) {
  const auto doc = parse_object(text);
  if (!doc) return std::nullopt;
  JSON_DatClass catalogue;
  const auto apps = doc->find("otherapps");
  if (apps == doc->end()) return catalogue;
  if (!apps->is_array()) return std::nullopt;
  for (const auto& app : *apps) {
    if (catalogue.otherapps.size() == kMaxCatalogueApps) break;
    if (!app.is_object()) return std::nullopt;
    catalogue.otherapps.push_back({string_member(app, "app_name"),
                                   string_member(app, "app_short_url"),
                                   string_member(app, "app_icon_url")});
  }
  return catalogue;
}

std::optional<Root> parse_switch(std::string_view text) {
  const auto doc = parse_object(text);
  if (!doc) return std::nullopt;
  return Root{string_member(*doc, "ads")};
}

std::optional<long> parse_decimal(std::string_view text) {
  long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, value);
  if (text.empty() || r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return value;
}

}  // namespace nb::services
