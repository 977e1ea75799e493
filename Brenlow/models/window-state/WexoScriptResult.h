#pragma once

// The result of one script run through a document's editor engine, as the
// Scripts palette, the menu and the consoles show it.

#include <cstdint>
#include <optional>
#include <string>

namespace brenlow {

struct WexoScriptResult {
  bool ok = false;
  std::string output;
  std::optional<std::string> error;
  std::optional<std::string> value;
  // Whether the run's changes became an undo step, and how many changes it
  // held: shown beside an error, so that a failed run that still changed the
  // document says so.
  bool committed = false;
  std::int64_t changes = 0;

  bool operator==(const WexoScriptResult&) const = default;
};

}  // namespace brenlow
