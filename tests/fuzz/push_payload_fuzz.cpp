// Fuzz target: a push message's raw payload, read as far as it goes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/push_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto raw = nb::services::parse_rpl(text)) (void)nb::services::parse_custom(raw->custom);
  (void)nb::services::parse_custom(text);
  return 0;
}
