/*
 * Unwraps a push in two passes: parse_rpl takes the text out of the outer object, and parse_custom
 * parses that text as JSON again, both passing kMaxPushPayload to parse_object.
 */
#include "services/push_payload.h"

#include "platform/push.h"
#include "services/json_fields.h"

namespace nb::services {

std::optional<RPL> parse_rpl(std::string_view text) {
  const auto doc = parse_object(text, kMaxPushPayload);
  if (!doc) return std::nullopt;
  const auto it = doc->find("custom");
  // The end test comes first, since an end iterator must not be dereferenced.
  if (it == doc->end() || !it->is_string()) return std::nullopt;
  return RPL{it->get<std::string>()};
}

std::optional<custom> parse_custom(std::string_view text) {
  const auto doc = parse_object(text, kMaxPushPayload);
  if (!doc) return std::nullopt;
  const auto a = doc->find("a");
  if (a == doc->end() || !a->is_object()) return std::nullopt;
  return custom{A{text_member(*a, "message"), text_member(*a, "title"), text_member(*a, "type"),
                  link_member(*a, "url")}};
}

}  // namespace nb::services
