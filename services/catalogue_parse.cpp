/*
 * Reads a whole text or refuses it: the size cap and the object check come first through
 * parse_object, then the members are copied into records. An empty result means refused, which
 * callers tell apart from a record with nothing in it.
 */
#include "services/catalogue_parse.h"

#include <charconv>

#include "services/json_fields.h"

namespace nb::services {

// Names and links longer than this are not what a catalogue holds.
constexpr std::size_t kMaxMember = 2048;

std::optional<JSON_DatClass> parse_catalogue(std::string_view text) {
  const auto doc = parse_object(text, kMaxTextBytes);
  if (!doc) return std::nullopt;
  JSON_DatClass catalogue;
  const auto apps = doc->find("otherapps");
  if (apps == doc->end()) return catalogue;
  // A missing list is an empty catalogue, but a list of another type refuses the text.
  if (!apps->is_array()) return std::nullopt;
  for (const auto& app : *apps) {
    if (catalogue.otherapps.size() == kMaxCatalogueApps) break;
    if (!app.is_object()) return std::nullopt;
    catalogue.otherapps.push_back({text_member(app, "app_name", kMaxMember),
                                   link_member(app, "app_short_url", kMaxMember),
                                   link_member(app, "app_icon_url", kMaxMember)});
  }
  return catalogue;
}

std::optional<Root> parse_switch(std::string_view text) {
  const auto doc = parse_object(text, kMaxTextBytes);
  if (!doc) return std::nullopt;
  return Root{string_member(*doc, "ads", kMaxMember)};
}

std::optional<long> parse_decimal(std::string_view text) {
  long value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, end, value);
  // Comparing r.ptr with the end refuses leftovers such as "1x"; r.ec catches overflow and a lone
  // "+".
  if (text.empty() || r.ec != std::errc{} || r.ptr != end) return std::nullopt;
  return value;
}

}  // namespace nb::services
