// Feeds arbitrary bytes to the action document reader; what it accepts must
// write back to a document that reads to the same records, and write the same
// bytes again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "raster-engine/actions/actions_document.h"
#include "raster-engine/actions/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  photodoc::json::JsonValue value;
  photodoc::json::parse_json_document(text, &value);

  std::vector<photodoc::actions::ActionSet> sets;
  std::string error;
  if (!photodoc::actions::parse_actions_document(text, &sets, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  std::string written = photodoc::actions::write_actions_document(sets);
  std::vector<photodoc::actions::ActionSet> again;
  if (!photodoc::actions::parse_actions_document(written, &again, &error)) std::abort();
  if (photodoc::actions::write_actions_document(again) != written) std::abort();
  return 0;
}
