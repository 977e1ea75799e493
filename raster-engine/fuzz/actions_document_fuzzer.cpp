// Feeds arbitrary bytes to the action document reader. What it accepts must
// write a document it accepts again; malformed UTF-8 in names is escaped on
// the first writing, so from the second on the bytes stay the same.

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
  std::string second = photodoc::actions::write_actions_document(again);
  std::vector<photodoc::actions::ActionSet> third;
  if (!photodoc::actions::parse_actions_document(second, &third, &error)) std::abort();
  if (photodoc::actions::write_actions_document(third) != second) std::abort();
  return 0;
}
