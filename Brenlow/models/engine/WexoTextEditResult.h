#pragma once

// The result of a text-edit call of an editor engine.

#include <string>
#include <string_view>

namespace brenlow {

struct WexoTextEditResult {
  bool handled = false;
  std::string text;
  bool has_selection = false;
  long long length = 0;
  bool operator==(const WexoTextEditResult&) const = default;

  // The editor page's JSON reply; defaults for anything unreadable.
  static WexoTextEditResult from_reply(std::string_view json_text);
};

}  // namespace brenlow
