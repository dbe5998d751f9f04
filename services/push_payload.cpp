#include "services/push_payload.h"

#include <nlohmann/json.hpp>

#include "platform/push.h"

namespace nb::services {

namespace {

std::string string_member(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<nlohmann::json> parse_object(std::string_view text) {
  if (text.size() > kMaxPushPayload) return std::nullopt;
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

}  // namespace

std::optional<RPL> parse_rpl(std::string_view text) {
  const auto doc = parse_object(text);
  if (!doc) return std::nullopt;
  const auto it = doc->find("custom");
  if (it == doc->end() || !it->is_string()) return std::nullopt;
  return RPL{it->get<std::string>()};
}

std::optional<custom> parse_custom(std::string_view text) {
  const auto doc = parse_object(text);
  if (!doc) return std::nullopt;
  const auto a = doc->find("a");
  if (a == doc->end() || !a->is_object()) return std::nullopt;
  return custom{A{string_member(*a, "message"), string_member(*a, "title"),
                  string_member(*a, "type"), string_member(*a, "url")}};
}

}  // namespace nb::services
