// Fuzz target: a preference file's text, read pair by pair. Whatever is kept must survive being
// written out and read again unchanged and undamaged, as the next start would read it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const nb::PreferenceText first = nb::read_preference_text(text);
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [key, value] : first.values) doc[key] = value;
  const nb::PreferenceText again = nb::read_preference_text(doc.dump(1));
  if (again.values != first.values || again.damaged) std::abort();
  return 0;
}
