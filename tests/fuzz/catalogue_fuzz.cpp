// Fuzz target: the more-apps catalogue and the promotion switch as the remote configuration
// publishes them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/catalogue_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto catalogue = nb::services::parse_catalogue(text))
    for (const auto& app : catalogue->otherapps) (void)nb::services::parse_decimal(app.app_name);
  if (auto root = nb::services::parse_switch(text)) (void)nb::services::parse_decimal(root->ads);
  (void)nb::services::parse_decimal(text);
  return 0;
}
