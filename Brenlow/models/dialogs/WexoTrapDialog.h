#pragma once

// The Trap dialog: the trap width in pixels, 1 to 10, as typed. OK with a
// good width calls onApply; the caller closes the window and traps. Alt
// turns Cancel into Reset. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoAltResetDialog.h"

namespace brenlow {

struct WexoTrapValues {
  std::int64_t width = 1;
  bool operator==(const WexoTrapValues&) const = default;
};

class WexoTrapDialog : public WexoAltResetDialog {
 public:
  WexoTrapDialog(std::function<void(const WexoTrapValues&)> onApply, std::function<void()> onCancel);

  const std::string& widthText() const { return widthText_; }
  void setWidthText(const std::string& text) { widthText_ = text; }
  // The validation message stays until Reset clears it; typing does not.

  void ok();
  // Cancel, or Reset while Alt is held.
  void cancelOrReset();

 private:
  std::function<void(const WexoTrapValues&)> onApply_;
  std::function<void()> onCancel_;
  std::string widthText_ = "1";
};

}  // namespace brenlow
