// Fuzz target: the remote configuration document as the server sends it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, std::string, std::less<>> values;
  (void)nb::parse_config_document(std::string_view(reinterpret_cast<const char*>(data), size),
                                  values);
  return 0;
}
