#pragma once

// The one-choice dialog of the Select menu (the alpha channel Load
// Selection reads). Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brenlow {

struct WexoSelectPickerDialog {
  std::string title;
  std::string label;
  std::vector<std::string> names;
  std::function<void(std::int64_t index)> onOK;
  std::function<void()> onCancel;
  std::int64_t index = 0;
};

}  // namespace brenlow
